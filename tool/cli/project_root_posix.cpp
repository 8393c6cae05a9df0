#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "tool/cli/project_root.h"
#include "tool/manifest/errors.h"
#include "tool/manifest/manifest.h"

namespace tool {

namespace fs = std::filesystem;

namespace {

// Gives nothing when stat fails, which compares unequal to any known device and so ends the climb.
std::optional<dev_t> device_of(const fs::path& directory) {
  struct stat info {};

  if (::stat(directory.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return info.st_dev;
}

// The link itself is examined, not its target, so a dangling symlink counts as present; a lookup
// that fails counts as absent.
bool holds(const fs::path& directory, std::string_view name) {
  std::error_code error;
  return fs::exists(fs::symlink_status(directory / name, error));
}

}  // namespace

fs::path starting_directory(const fs::path& directory) {
  fs::path start = directory;
  if (start.empty() || start.is_relative()) {
    std::error_code error;
    const fs::path working = fs::current_path(error);
    if (error) {
      throw ManifestError({std::string(kManifestName)},
                          fmt::format("cannot read the working directory: {} (was it deleted? cd "
                                      "into the project, or pass -C DIR)",
                                      error.message()));
    }
    // An empty `directory` leaves a trailing slash here, stripped below.
    start = working / directory;
  }
  std::error_code error;
  if (!fs::is_directory(start, error)) {
    throw ManifestError({std::string(kManifestName)},
                        fmt::format("-C \"{}\": {}", directory.string(),
                                    error ? error.message() : std::string("not a directory")));
  }
  // Without this, the parent of "/a/b/.." would be "/a/b", a step down instead of up.
  start = start.lexically_normal();
  // "a/project/" names the same directory as "a/project", whose parent is "a".
  if (!start.has_filename() && start != start.root_path()) {
    start = start.parent_path();
  }
  return start;
}

fs::path find_project_root(const fs::path& start, const SafeDirectories& safe) {
  const auto device = device_of(start);
  for (fs::path directory = start;; directory = directory.parent_path()) {
    if (holds(directory, kManifestName)) {
      // An untrusted manifest ends the search: one further up is no more the project's.
      check_manifest_trusted(directory, safe);
      return directory;
    }
    const fs::path parent = directory.parent_path();
    if (holds(directory, ".git") || parent == directory || device_of(parent) != device) {
      break;
    }
  }
  throw ManifestError({std::string(kManifestName)},
                      fmt::format("no quillmark.toml in {} or its parents; run quillmark in a "
                                  "project, pass -C DIR, or start one with \"quillmark init\"",
                                  start.string()));
}

std::optional<fs::path> checkout_directory(const fs::path& directory) {
  fs::path start;
  try {
    start = starting_directory(directory);
    // Whether its manifest is trusted or not, a project's files are a checkout's: the
    // widest project found is the one guarded.
    return find_project_root(start, SafeDirectories{.all = true, .directories = {}});
  } catch (const ManifestError&) {
    // No project (merge needs none): the directory the run started in stands for it.
    return start.empty() ? std::nullopt : std::optional(start);
  }
}

}  // namespace tool
