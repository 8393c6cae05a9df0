#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// What a glob names on the disk.
struct GlobFiles {
  // Project-relative, sorted.
  std::vector<std::string> files;
  // Where the pattern's leading names lead when a link takes them out of the project
  // ("the link leads out of the project, to /etc"); nothing is listed there.
  std::optional<std::string> leads_out;
};

// The regular files under `project_root` whose project-relative paths match `pattern` as
// glob_match reads it. Only the directories the pattern can reach are listed: those below
// its literal leading names, and only as deep as it goes unless it holds "**". Directories
// that cannot be listed are passed over. A file may still be a link out of the project: the
// caller opens it through ProjectFiles, which refuses that.
GlobFiles glob_files(const std::filesystem::path& project_root, std::string_view pattern);

}  // namespace tool
