#pragma once

#include <string_view>

#include "tool/manifest/manifest.h"

namespace tool {

// Whether `path` (project-relative, with '/') lies in the tool's own folder, whose files (the
// cache's) are no text of the project's.
inline bool in_tool_folder(std::string_view path) {
  return path.starts_with(kToolFolder) && path.size() > kToolFolder.size() &&
         path[kToolFolder.size()] == '/';
}

}  // namespace tool
