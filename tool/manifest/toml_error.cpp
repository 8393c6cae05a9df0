#include "tool/manifest/toml_error.h"

#include <array>

#include <fmt/format.h>

namespace tool {

namespace {

// A kind of toml++ error, known by words of its description, and ours for it. `{}` in
// `message` is the name or escape the description quotes ('a', '\q').
struct TomlErrorRow {
  std::string_view says;
  std::string_view message;
};

constexpr std::string_view kUnterminated =
    "unterminated string: close its quote on the same line, or use \"\"\" for text of several "
    "lines";

constexpr std::array<TomlErrorRow, 12> kRows = {{
    {"cannot redefine existing table", "table [{}] is defined twice: merge the two into one"},
    {"cannot redefine existing", "\"{}\" is defined twice: keep one"},
    {"unknown escape sequence",
     "unknown escape {} in a string: write \\\\ for a backslash, or use a 'literal string'"},
    {"could not determine value type",
     "a value TOML does not know: quote text, as in type = \"feature\""},
    {"parsing boolean: expected",
     "a value TOML does not know: quote text, as in type = \"feature\""},
    {"control characters",
     "a control character in a string: write it as an escape, as in \"\\u0007\""},
    {"key-value pair: expected value", "a value is missing after \"=\""},
    {"key-value pair: expected '='", "a key needs \"=\" and a value, as in title = \"Login\""},
    {"expected a comment or whitespace",
     "more text after a value: write one key = value a line, and # before a comment"},
    {"table header: expected ']'", "unclosed table header: end it with \"]\" on its line"},
    {"inline table:", "unclosed inline table: write { key = \"value\" } on one line"},
    {"array:", "unclosed array, or its values not one comma apart: write [\"a\", \"b\"]"},
}};

// What a description quotes last: 'scan' of "cannot redefine existing table 'scan'".
std::string_view quoted(std::string_view description) {
  const auto close = description.rfind('\'');
  const auto open = close == std::string_view::npos || close == 0
                        ? std::string_view::npos
                        : description.rfind('\'', close - 1);
  if (open == std::string_view::npos) {
    return {};
  }
  return description.substr(open + 1, close - open - 1);
}

bool in_string(std::string_view description) {
  return description.find("parsing string") != std::string_view::npos ||
         description.find("parsing literal string") != std::string_view::npos;
}

}  // namespace

std::string toml_error_message(std::string_view description, char at) {
  // A line break inside a one-line string is how toml++ meets a quote left open: it calls
  // it a control character, and at the end of the file it says "end-of-file".
  if (in_string(description) &&
      (at == '\n' || at == '\r' || at == '\0' ||
       description.find("encountered end-of-file") != std::string_view::npos)) {
    return std::string(kUnterminated);
  }
  for (const TomlErrorRow& row : kRows) {
    if (description.find(row.says) == std::string_view::npos) {
      continue;
    }
    if (row.message.find("{}") == std::string_view::npos) {
      return std::string(row.message);
    }
    std::string name(quoted(description));
    if (row.says == "unknown escape sequence") {
      name = "\"" + name + "\"";
    }
    return fmt::format(fmt::runtime(row.message), name);
  }
  return std::string(description);
}

}  // namespace tool
