#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace tool {

// The environment variable that names directories whose manifests are trusted though this
// user does not own them, as git's safe.directory names repositories.
inline constexpr std::string_view kSafeDirectoriesVariable = "QUILLMARK_SAFE_DIRECTORIES";

// The directories of QUILLMARK_SAFE_DIRECTORIES: absolute paths separated by ':', or "*"
// for every directory. Empty and relative entries name nothing.
struct SafeDirectories {
  // "*" was among the entries.
  bool all = false;
  std::vector<std::filesystem::path> directories;
};

// The safe directories of the variable's `value`; none when it is unset (null).
SafeDirectories parse_safe_directories(const char* value);

// Whether the manifest in `directory` may steer a run: a manifest that another user can
// place or change would otherwise pick the files read, the reports' contents and where the
// cache is written, for everyone who runs below it. Throws ManifestError naming the
// manifest, why it is not trusted and how to trust it, when `directory` or its manifest is
// owned by another user, or others may write the manifest and this user cannot write
// `directory`, unless `safe` names `directory`.
void check_manifest_trusted(const std::filesystem::path& directory, const SafeDirectories& safe);

}  // namespace tool
