/*
 * Turns the text of a size setting into a byte count by splitting it into leading digits and a
 * unit suffix, and rejects whatever does not fit.
 */
#include "support/tool_output_limit.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "harness/fatal_error.h"

namespace support {

namespace {

// The power of two that a unit letter stands for, or -1 for no known unit.
int unit_shift(std::string_view unit) {
  if (unit.empty()) {
    return 0;
  }
  if (unit == "K") {
    return 10;
  }
  if (unit == "M") {
    return 20;
  }
  if (unit == "G") {
    return 30;
  }
  return -1;
}

[[noreturn]] void reject(std::string_view text) {
  throw harness::FatalError{
      fmt::format("{} is `{}`, should be a positive number of bytes, optionally followed by "
                  "K, M or G",
                  kToolOutputLimitVariable, text)};
}

}  // namespace

std::size_t tool_output_limit(const char* variable) {
  if (variable == nullptr) {
    return kDefaultToolOutputLimit;
  }
  const std::string_view text = variable;
  std::size_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // Whatever follows the digits must be a unit as a whole, so "64KB" and "64k" both give -1.
  const int shift = unit_shift(text.substr(static_cast<std::size_t>(end - text.data())));
  // The test for a negative shift comes before the division by shifting, which would be undefined
  // with -1.
  if (error != std::errc() || count == 0 || shift < 0 ||
      count > (std::numeric_limits<std::size_t>::max() >> shift)) {
    reject(text);
  }
  // "64K" gives 64 << 10, which is 65536.
  return count << shift;
}

std::size_t tool_output_limit() {
  return tool_output_limit(std::getenv(std::string(kToolOutputLimitVariable).c_str()));
}

}  // namespace support
