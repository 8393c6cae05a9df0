#include "support/json.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "harness/check.h"
#include "support/text.h"

namespace support {
namespace {

using harness::SourceLocation;

constexpr int kMaxDepth = 128;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Thrown by the parser callback to stop at the first container too deep, before
// the parser descends any further.
struct TooDeep {};

struct Position {
  std::size_t line;
  std::size_t column;
};

// Line and column (both from 1) of the byte at `offset`; columns count
// characters, so a continuation byte of UTF-8 adds none.
Position position_of(std::string_view text, std::size_t offset) {
  Position position{1, 1};
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++position.line;
      position.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++position.column;
    }
  }
  return position;
}

// Calls `stop` with the offset of each byte outside strings, in order, and gives the
// first offset for which it returns true.
template <class Stop>
std::optional<std::size_t> first_outside_strings(std::string_view text, Stop stop) {
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (stop(i)) {
      return i;
    }
  }
  return std::nullopt;
}

// The offset of the bracket that opens level kMaxDepth + 1, outside strings.
// Only used once the parser has stopped there, so the text before it is valid.
std::optional<std::size_t> too_deep_offset(std::string_view text) {
  int depth = 0;
  return first_outside_strings(text, [&](std::size_t i) {
    if (text[i] == '[' || text[i] == '{') {
      return ++depth > kMaxDepth;
    }
    if (text[i] == ']' || text[i] == '}') {
      --depth;
    }
    return false;
  });
}

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The offset of the first number outside strings that a double cannot hold, such as
// 1e400. Only used once the parser has stopped there, so the text before it is valid.
std::optional<std::size_t> overflowing_number_offset(std::string_view text) {
  return first_outside_strings(text, [&](std::size_t i) {
    if (!is_number_char(text[i]) || (i > 0 && is_number_char(text[i - 1]))) {
      return false;
    }
    std::size_t end = i;
    while (end < text.size() && is_number_char(text[end])) {
      ++end;
    }
    const std::string number(text.substr(i, end - i));
    return std::isinf(std::strtod(number.c_str(), nullptr));
  });
}

// The reader's own words without its "[json.exception...] parse error at ...:"
// head, whose position we give ourselves.
std::string reader_description(const Json::parse_error& error) {
  const std::string_view what = error.what();
  const auto head_end = what.find(": ");
  return text_form(head_end == std::string_view::npos ? what : what.substr(head_end + 2));
}

[[noreturn]] void fail_parse(std::string_view bytes, std::size_t offset,
                             std::string_view description, SourceLocation where) {
  const Position position = position_of(bytes, offset);
  harness::fail(fmt::format("parse stdout as JSON: line {}, column {}: {}\nstdout={}",
                            position.line, position.column, description, shown_form(bytes)),
                where);
}

std::string at(std::string_view what) {
  return what.empty() ? std::string() : fmt::format(" at {}", what);
}

[[noreturn]] void fail_kind(std::string_view expected_kind, const Json& value,
                            std::string_view what, SourceLocation where) {
  harness::fail(fmt::format("expected {}{}, found {}", expected_kind, at(what), show(value)),
                where);
}

std::string entry_step(std::string_view what, std::size_t position, std::string_view key) {
  const std::string entry =
      what.empty() ? std::to_string(position) : fmt::format("{} → {}", what, position);
  return key.empty() ? entry : fmt::format("{} → {}", entry, key);
}

}  // namespace

Json parse_stdout_json(std::string_view stdout_bytes, SourceLocation where) {
  // The reader itself has no depth limit; the callback sees every container as it
  // opens, with the number of containers around it.
  const Json::parser_callback_t limit_depth = [](int depth, Json::parse_event_t event, Json&) {
    const bool opens =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (opens && depth >= kMaxDepth) {
      throw TooDeep{};
    }
    return true;
  };
  // The reader skips a byte-order mark at the very start; the contract allows only
  // whitespace there. Anywhere later the reader refuses one itself.
  if (stdout_bytes.starts_with(kByteOrderMark)) {
    fail_parse(stdout_bytes, 0,
               "byte-order mark (U+FEFF) before the value; only whitespace may come before it",
               where);
  }
  Json value;
  try {
    value = Json::parse(stdout_bytes.begin(), stdout_bytes.end(), limit_depth);
  } catch (const Json::parse_error& error) {
    // `byte` counts from 1 and points at the last character read.
    const std::size_t offset = error.byte > 0 ? error.byte - 1 : 0;
    fail_parse(stdout_bytes, offset, reader_description(error), where);
  } catch (const Json::out_of_range& error) {
    // A number too large for a double; the reader's words name it but not its place.
    const std::string_view what = error.what();
    fail_parse(stdout_bytes, overflowing_number_offset(stdout_bytes).value_or(0),
               text_form(what.substr(what.find("] ") + 2)), where);
  } catch (const TooDeep&) {
    fail_parse(stdout_bytes, too_deep_offset(stdout_bytes).value_or(0),
               fmt::format("arrays and objects nest deeper than {} levels", kMaxDepth), where);
  }
  // The reader takes a NUL byte for the end of its input. A NUL is never valid JSON, so
  // one that the reader let pass stands after a complete value.
  if (const auto nul = stdout_bytes.find('\0'); nul != std::string_view::npos) {
    fail_parse(stdout_bytes, nul, "unexpected NUL byte; expected end of input", where);
  }
  return value;
}

const Json& null_value() {
  static const Json null;
  return null;
}

const Json& member(const Json& value, std::string_view key) {
  if (!value.is_object()) {
    return null_value();
  }
  const auto& object = value.get_ref<const Json::object_t&>();
  const auto found = object.find(key);
  return found == object.end() ? null_value() : found->second;
}

const Json& element(const Json& value, std::size_t position) {
  if (!value.is_array()) {
    return null_value();
  }
  const auto& array = value.get_ref<const Json::array_t&>();
  return position < array.size() ? array[position] : null_value();
}

const Json& lookup(const Json& root, Steps steps) {
  const Json* current = &root;
  for (const Step& step : steps) {
    if (const auto* key = std::get_if<std::string_view>(&step.value())) {
      current = &member(*current, *key);
    } else {
      current = &element(*current, std::get<std::size_t>(step.value()));
    }
  }
  return *current;
}

std::string describe(Steps steps) {
  std::string chain;
  for (const Step& step : steps) {
    if (!chain.empty()) {
      chain += " → ";
    }
    if (const auto* key = std::get_if<std::string_view>(&step.value())) {
      chain += *key;
    } else {
      chain += std::to_string(std::get<std::size_t>(step.value()));
    }
  }
  return chain;
}

const Json::array_t& as_array(const Json& value, std::string_view what, SourceLocation where) {
  if (!value.is_array()) {
    fail_kind("an array", value, what, where);
  }
  return value.get_ref<const Json::array_t&>();
}

const Json::array_t& array_at(const Json& root, Steps steps, SourceLocation where) {
  return as_array(lookup(root, steps), describe(steps), where);
}

const Json& element_of(const Json::array_t& array, std::size_t position, std::string_view what,
                       SourceLocation where) {
  if (position >= array.size()) {
    const std::string array_name =
        what.empty() ? std::string("an array") : fmt::format("{}, an array", what);
    harness::fail(fmt::format("position {} is past the end of {} of length {}", position,
                              array_name, array.size()),
                  where);
  }
  return array[position];
}

const std::string& as_text(const Json& value, std::string_view what, SourceLocation where) {
  if (!value.is_string()) {
    fail_kind("a string", value, what, where);
  }
  return value.get_ref<const std::string&>();
}

std::uint64_t as_non_negative_integer(const Json& value, std::string_view what,
                                      SourceLocation where) {
  if (value.type() == Json::value_t::number_unsigned) {
    return value.get<std::uint64_t>();
  }
  // The reader gives every non-negative integer the unsigned kind; a value built
  // in code from a signed number may still be one.
  if (value.type() == Json::value_t::number_integer && value.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  }
  fail_kind("a non-negative integer", value, what, where);
}

bool equals_text(const Json& value, std::string_view text) {
  return value.is_string() && value.get_ref<const std::string&>() == text;
}

bool equals_integer(const Json& value, std::int64_t number) {
  if (value.type() == Json::value_t::number_unsigned) {
    return number >= 0 && value.get<std::uint64_t>() == static_cast<std::uint64_t>(number);
  }
  if (value.type() == Json::value_t::number_integer) {
    return value.get<std::int64_t>() == number;
  }
  return false;
}

std::vector<std::string> paths_of(const Json::array_t& evidence, std::string_view what,
                                  SourceLocation where) {
  std::vector<std::string> paths;
  paths.reserve(evidence.size());
  for (std::size_t i = 0; i < evidence.size(); ++i) {
    paths.push_back(as_text(member(evidence[i], "path"), entry_step(what, i, "path"), where));
  }
  return paths;
}

std::vector<std::uint64_t> lines_at_path(const Json::array_t& evidence, std::string_view path,
                                         std::string_view what, SourceLocation where) {
  std::vector<std::uint64_t> lines;
  for (std::size_t i = 0; i < evidence.size(); ++i) {
    if (equals_text(member(evidence[i], "path"), path)) {
      lines.push_back(
          as_non_negative_integer(member(evidence[i], "line"), entry_step(what, i, "line"), where));
    }
  }
  return lines;
}

std::vector<std::string> texts_of(const Json::array_t& strings, std::string_view what,
                                  SourceLocation where) {
  std::vector<std::string> texts;
  texts.reserve(strings.size());
  for (std::size_t i = 0; i < strings.size(); ++i) {
    texts.push_back(as_text(strings[i], entry_step(what, i, ""), where));
  }
  return texts;
}

std::string show(const Json& value) {
  // Strings from the reader are valid UTF-8, but a value built in code may not
  // be; a failure text must never throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace support
