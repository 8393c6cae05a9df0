#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace tool {

// The files that `git diff --name-only REVISION` lists, relative to `project_root` with '/',
// as the findings name them. Throws InvalidArgument with git's own words when git cannot be
// run or does not know the revision.
std::set<std::string, std::less<>> files_changed_since(const std::filesystem::path& project_root,
                                                       const std::string& revision);

}  // namespace tool
