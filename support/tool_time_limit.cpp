#include "support/tool_time_limit.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "harness/fatal_error.h"

namespace support {

namespace {

// Past about thirty years a limit works as none; the cap keeps deadline
// arithmetic on the steady clock far from overflow.
constexpr double kLongestLimit = 1e9;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Digits with at most one decimal point among them: no sign, exponent, space,
// "inf" or "nan", which strtod would all take.
bool is_plain_decimal(std::string_view text) {
  const auto digits = std::ranges::count_if(text, is_digit);
  const auto points = std::ranges::count(text, '.');
  return digits > 0 && points <= 1 && static_cast<std::size_t>(digits + points) == text.size();
}

}  // namespace

std::optional<Seconds> tool_time_limit(const char* variable) {
  if (variable == nullptr) {
    return std::nullopt;
  }
  const std::string_view text = variable;
  // The C locale's point, whatever the user's locale says: strtod follows the
  // global locale, which this program never changes from "C".
  const double seconds = is_plain_decimal(text) ? std::strtod(variable, nullptr) : 0.0;
  if (!(seconds > 0.0)) {
    throw harness::FatalError{fmt::format("{} is `{}`, should be a positive number of seconds",
                                          kToolTimeoutVariable, text)};
  }
  return Seconds(std::min(seconds, kLongestLimit));
}

std::optional<Seconds> tool_time_limit() {
  return tool_time_limit(std::getenv(std::string(kToolTimeoutVariable).c_str()));
}

}  // namespace support
