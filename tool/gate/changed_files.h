#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace tool {

// The files that `git diff --name-only REVISION` lists, relative to `project_root` with '/',
// as the findings name them, from the repository that holds the project and with nothing
// of the checkout's started (see open_git_repository and run_git). Throws InvalidArgument,
// before git runs, for a revision that starts with "-", and with git's own words when git
// cannot be run, does not take the repository or does not know the revision.
std::set<std::string, std::less<>> files_changed_since(const std::filesystem::path& project_root,
                                                       const std::string& revision);

}  // namespace tool
