#include "harness/number.h"

#include <limits>

namespace harness {

ParsedNumber parse_number(std::string_view text) {
  if (text.empty()) {
    return {std::nullopt, "cannot parse integer from empty string"};
  }
  // A lone "+" has no digit after the sign: an invalid digit, not an empty string.
  if (text.front() == '+' && text.size() > 1) {
    text.remove_prefix(1);
  }
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  std::size_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return {std::nullopt, "invalid digit found in string"};
    }
    const auto digit = static_cast<std::size_t>(c - '0');
    if (value > (kMax - digit) / 10) {
      return {std::nullopt, "number too large to fit in target type"};
    }
    value = value * 10 + digit;
  }
  return {value, {}};
}

}  // namespace harness
