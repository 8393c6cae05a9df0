#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace harness {

// How many cases run at the same time, when --test-threads is not given.
inline constexpr std::string_view kThreadsVariable = "ISSUES_TEST_THREADS";

// Any value but "0" turns output capture off, as --no-capture does.
inline constexpr std::string_view kNoCaptureVariable = "ISSUES_TEST_NOCAPTURE";

// The number of cases to run at the same time: `option` (--test-threads) when given,
// else `variable` (the value of ISSUES_TEST_THREADS, nullptr when unset), else
// `logical_processors`, else 1 when that is 0 (unknown). Throws FatalError naming the
// variable and its value when the variable is set but not a positive integer.
std::size_t thread_count(std::optional<std::size_t> option, const char* variable,
                         unsigned logical_processors);

// Whether ISSUES_TEST_NOCAPTURE (its value in `variable`, nullptr when unset)
// leaves output capture on.
bool capture_allowed_by(const char* variable);

// The value of an environment variable, nullptr when it is unset.
const char* environment_value(std::string_view name);

}  // namespace harness
