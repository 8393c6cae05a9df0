#pragma once

#include <string_view>

namespace tool {

// The tool's version, "0.1.0": the project's version in the build configuration, the one
// place it is set.
std::string_view tool_version();

}  // namespace tool
