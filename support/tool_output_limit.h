#pragma once

#include <cstddef>
#include <string_view>

namespace support {

// Bounds how much of each output stream of one run is kept.
inline constexpr std::string_view kToolOutputLimitVariable = "ISSUES_TOOL_OUTPUT_LIMIT";

// Large enough for any report a real tool prints, small enough that a run per core
// of a large machine cannot take all of its memory.
inline constexpr std::size_t kDefaultToolOutputLimit = std::size_t{256} << 20;

// The limit that ISSUES_TOOL_OUTPUT_LIMIT (its value in `variable`, nullptr when
// unset) sets on each stream of a run: kDefaultToolOutputLimit when unset, else a
// positive whole number of bytes, optionally followed by K, M or G for KiB, MiB or
// GiB ("65536", "64K", "1G"). Throws harness::FatalError naming the variable and its
// value when it holds anything else.
std::size_t tool_output_limit(const char* variable);

// The same for the variable as this process sees it.
std::size_t tool_output_limit();

}  // namespace support
