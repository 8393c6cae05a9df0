#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace tool {

// The variable by which reproducible builds fix the time their outputs carry: a count of
// seconds since 1970-01-01 00:00:00 UTC. The HTML page names the time it was written only
// when it is set, so that two runs of one tree give the same bytes.
inline constexpr std::string_view kSourceDateEpochVariable = "SOURCE_DATE_EPOCH";

// The time that `value`, the variable's value or null when it is unset, names; nothing when
// unset or empty. Throws InvalidArgument for anything but a whole number of seconds up to
// the end of the year 9999.
std::optional<std::chrono::sys_seconds> source_date_epoch(const char* value);

}  // namespace tool
