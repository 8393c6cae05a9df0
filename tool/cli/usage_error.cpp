#include "tool/cli/usage_error.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include <fmt/format.h>

#include "tool/trace/suggest.h"

namespace tool {

namespace {

// An option of any command, as it is written: "--color", "-C".
struct OptionName {
  std::string name;
  bool takes_value = false;
};

void add_option_names(const CLI::App& command, std::vector<OptionName>& names) {
  for (const CLI::Option* option : command.get_options()) {
    const bool takes_value = option->get_items_expected_max() > 0;
    for (const std::string& name : option->get_lnames()) {
      names.push_back({"--" + name, takes_value});
    }
    for (const std::string& name : option->get_snames()) {
      names.push_back({"-" + name, takes_value});
    }
  }
}

// The options of every command, those before the command included.
std::vector<OptionName> option_names(const CLI::App& app) {
  std::vector<OptionName> names;
  add_option_names(app, names);
  for (const CLI::App* command : app.get_subcommands({})) {
    add_option_names(*command, names);
  }
  return names;
}

const OptionName* find_option(const std::vector<OptionName>& names, std::string_view name) {
  const auto found = std::find_if(names.begin(), names.end(),
                                  [&](const OptionName& option) { return option.name == name; });
  return found == names.end() ? nullptr : &*found;
}

bool is_option(std::string_view argument) {
  return argument.size() > 1 && argument.starts_with('-') && argument != "--";
}

// "--color" of "--color=never".
std::string_view option_part(std::string_view argument) {
  return argument.substr(0, argument.find('='));
}

// The first argument that looks like an option and is none of any command's, skipping the
// values of the options that take one.
std::optional<std::string> unknown_option(const std::vector<OptionName>& names, int argc,
                                          const char* const* argv) {
  for (int at = 1; at < argc; ++at) {
    const std::string_view argument = argv[at];
    if (argument == "--") {
      break;
    }
    if (!is_option(argument)) {
      continue;
    }
    const OptionName* option = find_option(names, option_part(argument));
    if (option == nullptr) {
      return std::string(option_part(argument));
    }
    if (option->takes_value && argument.find('=') == std::string_view::npos) {
      ++at;
    }
  }
  return std::nullopt;
}

// The command word: the first argument that is no option or an option's value; nothing when
// there is none.
std::optional<std::string_view> command_word(const std::vector<OptionName>& names, int argc,
                                             const char* const* argv) {
  for (int at = 1; at < argc; ++at) {
    const std::string_view argument = argv[at];
    if (!is_option(argument)) {
      return argument;
    }
    const OptionName* option = find_option(names, option_part(argument));
    if (option != nullptr && option->takes_value && argument.find('=') == std::string_view::npos) {
      ++at;
    }
  }
  return std::nullopt;
}

// CLI11 words its errors as sentences ("The following argument was not expected: x");
// ours are lowercase and end with the way out.
std::string reword(std::string_view message) {
  std::string text(message);
  while (!text.empty() && (text.back() == '\n' || text.back() == '.')) {
    text.pop_back();
  }
  // "The following ..." becomes "the following ...", but "ID is required" keeps its ID.
  if (text.size() > 1 && std::islower(static_cast<unsigned char>(text[1])) != 0) {
    text.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(text.front())));
  }
  return fmt::format("{}; {}", text, kUsageHint);
}

}  // namespace

InvalidArgument usage_error(const CLI::App& app, const CLI::ParseError& error, int argc,
                            const char* const* argv, const CommandWords& commands) {
  const std::vector<OptionName> names = option_names(app);
  if (const auto option = unknown_option(names, argc, argv)) {
    std::vector<std::string> spelled;
    for (const OptionName& known : names) {
      spelled.push_back(known.name);
    }
    const std::string nearest = nearest_name(*option, spelled);
    if (!nearest.empty()) {
      return InvalidArgument(
          fmt::format("unknown option \"{}\"; did you mean \"{}\"?", *option, nearest));
    }
    return InvalidArgument(fmt::format("unknown option \"{}\"; {}", *option, kUsageHint));
  }
  const auto word = command_word(names, argc, argv);
  if (!word) {
    return InvalidArgument(
        fmt::format("no command given (commands: {}); {}", commands.list, kUsageHint));
  }
  if (std::find(commands.names.begin(), commands.names.end(), *word) == commands.names.end()) {
    const std::string nearest = nearest_name(*word, commands.names);
    if (!nearest.empty()) {
      return InvalidArgument(
          fmt::format("unknown command \"{}\"; did you mean \"{}\"?", *word, nearest));
    }
    return InvalidArgument(
        fmt::format("unknown command \"{}\" (commands: {}); {}", *word, commands.list, kUsageHint));
  }
  // An option of another command: "lsp --ids".
  std::vector<OptionName> own;
  add_option_names(app, own);
  add_option_names(*app.get_subcommand(std::string(*word)), own);
  if (const auto option = unknown_option(own, argc, argv)) {
    return InvalidArgument(
        fmt::format("option \"{}\" is not one of {}'s; run \"quillmark {} --help\" for its options",
                    *option, *word, *word));
  }
  return InvalidArgument(reword(error.what()));
}

}  // namespace tool
