#pragma once

#include <filesystem>

#include "tool/gate/git_command.h"

namespace tool {

// The repository that holds `project_root`: the nearest of it and its parents that holds
// .git, a directory or a file pointing to one (a worktree's, a submodule's). A directory
// that merely looks like a repository (HEAD, objects/ and refs/ among the project's files)
// is never taken. git confirms it as it would find it from that directory, trusting it as
// it would (owned by this user, or named by safe.directory in the user's configuration),
// and tells where its git directory is and which filter drivers its configuration defines.
// Throws std::runtime_error, worded for the user, when there is no .git or git refuses it.
GitContext open_git_repository(const std::filesystem::path& project_root);

}  // namespace tool
