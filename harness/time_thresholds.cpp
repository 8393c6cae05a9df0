/*
 * Turns a variable's WARN,CRITICAL text into two durations. Both numbers are checked for form and
 * range before their order is compared, and a value that is set but bad throws instead of falling
 * back to the defaults.
 */
#include "harness/time_thresholds.h"

#include <fmt/format.h>

#include "harness/fatal_error.h"
#include "harness/number.h"

namespace harness {

TimeThresholds read_thresholds(std::string_view variable, const char* value,
                               const TimeThresholds& defaults) {
  if (value == nullptr) {
    return defaults;
  }
  const std::string_view text = value;
  const std::size_t comma = text.find(',');
  const ParsedNumber warn = parse_number(text.substr(0, comma));
  // Without a comma the substr above takes the whole text, and the empty critical value makes
  // `500` fail the next check.
  const ParsedNumber critical = comma == std::string_view::npos
                                    ? ParsedNumber{std::nullopt, {}}
                                    : parse_number(text.substr(comma + 1));
  // std::chrono::milliseconds holds a signed 64-bit count; larger values are refused
  // rather than wrapped.
  constexpr std::size_t kLargest = std::size_t{1} << 62;
  if (!warn.value || !critical.value || *warn.value > kLargest || *critical.value > kLargest) {
    throw FatalError{fmt::format(
        "{} is `{}`, should be WARN,CRITICAL: two non-negative integers of milliseconds", variable,
        text)};
  }
  // Both values are known to be present here. Equal times are accepted: `500,500` passes,
  // `600,500` throws.
  if (*warn.value > *critical.value) {
    throw FatalError{fmt::format("{} is `{}`, its warn time should not be above its critical time",
                                 variable, text)};
  }
  return {std::chrono::milliseconds(static_cast<std::int64_t>(*warn.value)),
          std::chrono::milliseconds(static_cast<std::int64_t>(*critical.value))};
}

}  // namespace harness
