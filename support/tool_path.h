#pragma once

#include <string>

namespace support {

// The path of the quillmark executable every case runs: the environment variable
// QUILLMARK_TOOL_PATH when it is set and not empty, else the path the build
// configured (CMake cache variable QUILLMARK_TOOL_PATH, by default our own tool).
// Whether a file exists there is not checked.
std::string tool_path();

}  // namespace support
