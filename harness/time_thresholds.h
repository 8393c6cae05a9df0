#pragma once

#include <string_view>

#include "harness/options.h"

namespace harness {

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
