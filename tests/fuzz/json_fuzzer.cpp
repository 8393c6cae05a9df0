// Any bytes as a tool's standard output, read by parse_stdout_json. Properties:
// - it returns a value or fails the case with harness::Failure, and throws nothing else;
// - it accepts exactly the texts that json_model accepts (one value, whitespace around
//   it, at most 128 levels of nesting), and then gives the same value with the same
//   number kinds;
// - a failure names a line and column inside the text, or just past its end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "harness/check.h"
#include "support/json.h"
#include "tests/fuzz/json_model.h"
#include "tests/fuzz/violated.h"

namespace {

using support::Json;

constexpr int kMaxDepth = 128;

// The number of characters on each line, the way the reader counts columns: bytes but
// UTF-8 continuation bytes.
std::size_t characters_on_line(std::string_view text, std::size_t line) {
  std::size_t current = 1;
  std::size_t characters = 0;
  for (const char c : text) {
    if (c == '\n') {
      if (current == line) {
        return characters;
      }
      ++current;
    } else if (current == line && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++characters;
    }
  }
  return current == line ? characters : 0;
}

void check_failure_position(std::string_view text, const std::string& message) {
  constexpr std::string_view kHead = "parse stdout as JSON: line ";
  unsigned long line = 0;
  unsigned long column = 0;
  int used = 0;
  fuzz::require(message.starts_with(kHead), "the failure starts with its head and position");
  const bool read = std::sscanf(message.c_str() + kHead.size(), "%lu, column %lu: %n", &line,
                                &column, &used) == 2 &&
                    used > 0;
  fuzz::require(read, "the failure names a line and a column");
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  if (line < 1 || line > lines || column < 1 || column > characters_on_line(text, line) + 1) {
    fuzz::violated(
        fmt::format("position line {}, column {} is outside the text: {}", line, column, message));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<Json> expected = fuzz::read_json_model(text, kMaxDepth);
  std::optional<Json> parsed;
  try {
    parsed = support::parse_stdout_json(text);
  } catch (const harness::Failure& failure) {
    if (expected) {
      fuzz::violated(fmt::format("the reader refused a valid text: {}", failure.message));
    }
    check_failure_position(text, failure.message);
    return 0;
  }
  if (!expected) {
    fuzz::violated(fmt::format("the reader accepted an invalid text as {}", parsed->dump()));
  }
  if (*parsed != *expected || !fuzz::same_kinds(*parsed, *expected)) {
    fuzz::violated(
        fmt::format("the reader read {}, the model {}", parsed->dump(), expected->dump()));
  }
  return 0;
}
