/*
 * Maps a script's "#!" line to a language by cutting the line down to a bare program name and
 * looking that name up in a sorted table. Words are taken off the front of one shared view, so
 * each step goes on where the last one stopped: first the program's path, then, if that is env,
 * the command among env's arguments. The name loses its directory, its case and its version before
 * the binary search. A missing, empty or unlisted name gives no language.
 */
#include "tool/lex/shebang.h"

#include <algorithm>
#include <string>

#include "tool/base/ascii_case.h"
#include "tool/lex/lexing.h"

namespace tool {

namespace {

struct Interpreter {
  // The program's name without a version, lowercase.
  std::string_view name;
  Language language;
};

// Sorted by name.
constexpr Interpreter kInterpreters[] = {
    {"ash", Language::kShell},         {"bash", Language::kShell},
    {"bun", Language::kJavaScript},    {"dash", Language::kShell},
    {"deno", Language::kJavaScript},   {"elixir", Language::kElixir},
    {"fish", Language::kFish},         {"gjs", Language::kJavaScript},
    {"groovy", Language::kGroovy},     {"jshell", Language::kJava},
    {"julia", Language::kJulia},       {"ksh", Language::kShell},
    {"make", Language::kMake},         {"mksh", Language::kShell},
    {"nim", Language::kNim},           {"node", Language::kJavaScript},
    {"nodejs", Language::kJavaScript}, {"perl", Language::kPerl},
    {"php", Language::kPhp},           {"powershell", Language::kPowerShell},
    {"pwsh", Language::kPowerShell},   {"pypy", Language::kPython},
    {"python", Language::kPython},     {"r", Language::kR},
    {"rscript", Language::kR},         {"ruby", Language::kRuby},
    {"scala", Language::kScala},       {"sh", Language::kShell},
    {"tclsh", Language::kTcl},         {"ts-node", Language::kJavaScript},
    {"tsx", Language::kJavaScript},    {"wish", Language::kTcl},
    {"yash", Language::kShell},        {"zsh", Language::kShell},
};

// The lookup is a binary search, which could miss entries in an unsorted table. The order is by
// byte, so "ts-node" comes before "tsx".
static_assert(std::ranges::is_sorted(kInterpreters, {}, &Interpreter::name),
              "keep the interpreters sorted by name");

// The next blank-separated word of `line`, taken off its front.
std::string_view next_word(std::string_view& line) {
  // With only blanks left, the search gives npos and min turns it into the line's size, so the
  // word comes out empty: callers take that as the end of the line.
  const auto start = std::min(line.size(), line.find_first_not_of(" \t"));
  line.remove_prefix(start);
  const auto end =
      std::min(line.size(),
               static_cast<std::size_t>(std::ranges::find_if(line, lex::is_blank) - line.begin()));
  const std::string_view word = line.substr(0, end);
  line.remove_prefix(end);
  return word;
}

std::string_view base_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// env's options before the command: "-S" splits what follows into words, which next_word does
// anyway; "-i", "-0" and "NAME=value" assignments take nothing more; "-u NAME" and "-C DIR"
// take the next word.
std::string_view command_after_env(std::string_view rest) {
  for (std::string_view word = next_word(rest); !word.empty(); word = next_word(rest)) {
    if (word == "-u" || word == "-C" || word == "--unset" || word == "--chdir") {
      // The option's value is dropped here; otherwise "env -u HOME bash" would give "HOME" as the
      // command.
      next_word(rest);
    } else if (word.starts_with("-S") && word.size() > 2) {
      // The command is glued to the option: "-Sruby" gives "ruby". A lone "-S" falls through and
      // is skipped like other options.
      return word.substr(2);
    } else if (!word.starts_with('-') && word.find('=') == std::string_view::npos) {
      return word;
    }
  }
  return {};
}

// "python3.11" and "perl5.36" name "python" and "perl".
std::string unversioned(std::string_view name) {
  std::string lower = lowercase_ascii(name);
  // Only the end is trimmed, so the hyphen inside "ts-node" stays. A name of digits alone becomes
  // empty and matches no entry.
  while (!lower.empty() && ((lower.back() >= '0' && lower.back() <= '9') || lower.back() == '.' ||
                            lower.back() == '-')) {
    lower.pop_back();
  }
  return lower;
}

}  // namespace

std::optional<Language> shebang_language(std::string_view text) {
  text = text.substr(0, kShebangLimit);
  if (!text.starts_with("#!")) {
    return std::nullopt;
  }
  // Without a line end, npos - 2 is still a huge count, and substr stops at the end of the text.
  std::string_view line = text.substr(2, text.find_first_of("\r\n") - 2);
  std::string_view program = base_name(next_word(line));
  if (program == "env") {
    program = base_name(command_after_env(line));
  }
  const std::string name = unversioned(program);
  const auto found = std::ranges::lower_bound(kInterpreters, name, {}, &Interpreter::name);
  // lower_bound gives the first name not less than the one sought, so "rub" lands on "ruby":
  // equality must be checked, and the end ruled out before that.
  if (found == std::end(kInterpreters) || found->name != name) {
    return std::nullopt;
  }
  return found->language;
}

}  // namespace tool
