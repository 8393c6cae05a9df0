#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace support {

// Bounds every run of the tool when set: a positive decimal number of seconds.
inline constexpr std::string_view kToolTimeoutVariable = "ISSUES_TOOL_TIMEOUT";

using Seconds = std::chrono::duration<double>;

// The limit that ISSUES_TOOL_TIMEOUT (its value in `variable`, nullptr when unset)
// sets on each run of the tool: none when unset, else its positive number of
// seconds ("2", "0.5"). Throws harness::FatalError naming the variable and its
// value when it holds anything else.
std::optional<Seconds> tool_time_limit(const char* variable);

// The same for the variable as this process sees it.
std::optional<Seconds> tool_time_limit();

}  // namespace support
