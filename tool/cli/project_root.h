#pragma once

#include <filesystem>
#include <optional>

#include "tool/cli/manifest_trust.h"

namespace tool {

// The project a run works on: the directory holding quillmark.toml. Looks in `start`, then
// in each of its parents, as git looks for .git, so that quillmark works from anywhere in
// a project. Stops after a directory that holds .git (a repository ends its projects) and
// before one on another file system. Throws ManifestError naming `start` when none of them
// holds a manifest, and naming the manifest when it is not to be trusted: its directory or
// the manifest is owned by another user, or others may write the manifest in a directory
// this user cannot write, and `safe` does not name the directory.
std::filesystem::path find_project_root(const std::filesystem::path& start,
                                        const SafeDirectories& safe);

// The directory a run starts from: `directory` (-C) taken from the working directory, or
// the working directory itself. Throws ManifestError when the working directory is needed
// and gone (deleted while a shell stood in it), or when `directory` is no directory.
std::filesystem::path starting_directory(const std::filesystem::path& directory);

// The directory whose files a checkout may have made, where --output refuses what could have
// been planted: the project found from `directory` as the commands find it, else the starting
// directory itself; nothing when not even that is known. Never throws.
std::optional<std::filesystem::path> checkout_directory(const std::filesystem::path& directory);

}  // namespace tool
