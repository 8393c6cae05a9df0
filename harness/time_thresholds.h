#pragma once

#include <chrono>
#include <string_view>

namespace harness {

// How long an integration case may take: from ISSUES_TEST_TIME_INTEGRATION.
struct TimeThresholds {
  // From this long the case's time is shown in yellow.
  std::chrono::milliseconds warn{500};
  // From this long the time is shown in red, and with --ensure-time the case fails.
  std::chrono::milliseconds critical{1000};
};

// WARN,CRITICAL in milliseconds for integration cases, the only kind this runner has.
inline constexpr std::string_view kTimeIntegrationVariable = "ISSUES_TEST_TIME_INTEGRATION";

// WARN,CRITICAL in milliseconds for unit cases. A registry holds none, so the value is
// checked and then left unused.
inline constexpr std::string_view kTimeUnitVariable = "ISSUES_TEST_TIME_UNIT";

// The thresholds that `value` (the variable `variable`, nullptr when unset) sets, or
// `defaults` when it is unset. Throws FatalError naming the variable and its value
// when it is not two non-negative integers joined by a comma, or when warn is above
// critical.
TimeThresholds read_thresholds(std::string_view variable, const char* value,
                               const TimeThresholds& defaults);

}  // namespace harness
