#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// The regular files under `project_root` whose project-relative paths match `pattern` as
// glob_match reads it, sorted. Only the directories the pattern can reach are listed: those
// below its literal leading names, and only as deep as it goes unless it holds "**".
// Directories that cannot be listed are passed over.
std::vector<std::string> glob_files(const std::filesystem::path& project_root,
                                    std::string_view pattern);

}  // namespace tool
