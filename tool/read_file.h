#pragma once

#include <optional>
#include <string>

namespace tool {

// Reads the whole file at `path` into `contents`, replacing what it held (the caller may
// reuse one buffer for many files). Returns nothing on success, otherwise the reason in the
// system's words ("Permission denied").
std::optional<std::string> read_whole_file(const std::string& path, std::string& contents);

}  // namespace tool
