#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace harness {

// A count read from the command line or the environment.
struct ParsedNumber {
  // The number, when the text was one.
  std::optional<std::size_t> value;
  // Why the text is not a number, when it is not: "cannot parse integer from empty
  // string", "invalid digit found in string" or "number too large to fit in target
  // type".
  std::string_view error;
};

// Reads a decimal number: digits only, after an optional '+'. Signs, spaces and
// anything else are refused; so are numbers past the largest std::size_t.
ParsedNumber parse_number(std::string_view text);

}  // namespace harness
