/*
 * Decides whether a directory's manifest may steer a run, judging by the owners of both and by who
 * may write them. The text of the environment variable is first parsed into a SafeDirectories
 * value, which the check then takes along with the directory. The first reason for distrust found
 * goes to a helper that throws, unless the directory is named safe.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "tool/cli/manifest_trust.h"
#include "tool/manifest/errors.h"
#include "tool/manifest/manifest.h"

namespace tool {

namespace fs = std::filesystem;

namespace {

// The same directory however it was reached: through links, with "..", or not.
fs::path resolved(const fs::path& directory) {
  std::error_code error;
  fs::path path = fs::weakly_canonical(directory, error);
  // If links cannot be followed, the comparison falls back to the path's text, with "." and ".."
  // folded away.
  return error ? directory.lexically_normal() : path;
}

bool named_safe(const fs::path& directory, const SafeDirectories& safe) {
  if (safe.all) {
    return true;
  }
  const fs::path wanted = resolved(directory);
  // The match is exact: an entry "/srv" does not cover "/srv/project".
  return std::any_of(safe.directories.begin(), safe.directories.end(),
                     [&](const fs::path& entry) { return resolved(entry) == wanted; });
}

// Throws the error for the manifest in `directory`, not trusted for `reason`, unless `safe`
// names the directory.
void distrust_unless_safe(const fs::path& directory, const SafeDirectories& safe,
                          const std::string& reason) {
  if (named_safe(directory, safe)) {
    return;
  }
  throw ManifestError(
      {(directory / kManifestName).string()},
      fmt::format("not trusted: {}; if {} is yours to trust, name it in {} (a list separated "
                  "by ':', \"*\" for every directory), as in {}={}",
                  reason, directory.string(), kSafeDirectoriesVariable, kSafeDirectoriesVariable,
                  directory.string()));
}

}  // namespace

SafeDirectories parse_safe_directories(const char* value) {
  SafeDirectories safe;
  // A string_view must not be built from a null pointer, so an unset variable becomes empty text.
  const std::string_view text = value == nullptr ? std::string_view() : value;
  std::size_t begin = 0;
  // For "/a::/b" the entries are "/a", an empty one that is skipped, and "/b"; begin then becomes
  // 7, past the size of 6, and the loop ends.
  while (begin <= text.size() && !text.empty()) {
    const auto end = std::min(text.find(':', begin), text.size());
    const std::string_view entry = text.substr(begin, end - begin);
    if (entry == "*") {
      safe.all = true;
    } else if (entry.starts_with('/')) {
      safe.directories.emplace_back(entry);
    }
    begin = end + 1;
  }
  return safe;
}

void check_manifest_trusted(const fs::path& directory, const SafeDirectories& safe) {
  const fs::path manifest = directory / kManifestName;

  struct stat folder {};

  struct stat file {};

  // A manifest that cannot be looked at cannot be read either: reading it says why.
  if (::stat(directory.c_str(), &folder) != 0 || ::stat(manifest.c_str(), &file) != 0) {
    return;
  }
  const uid_t user = ::geteuid();
  // The order matters: the mode is judged only once this user is known to own both, so just the
  // group and other write bits are left to test.
  if (folder.st_uid != user) {
    distrust_unless_safe(
        directory, safe,
        fmt::format("the directory is owned by another user (uid {})", folder.st_uid));
  } else if (file.st_uid != user) {
    distrust_unless_safe(
        directory, safe,
        fmt::format("the manifest is owned by another user (uid {})", file.st_uid));
  } else if ((file.st_mode & (S_IWGRP | S_IWOTH)) != 0 &&
             // The effective user, as the run's own reads and writes are judged.
             ::faccessat(AT_FDCWD, directory.c_str(), W_OK, AT_EACCESS) != 0) {
    // Mode 0664 gets here only when the directory is not writable; the mask drops the file type
    // bits from the number shown.
    distrust_unless_safe(directory, safe,
                         fmt::format("others may write the manifest (mode {:04o}) and this user "
                                     "cannot write the directory",
                                     file.st_mode & 07777));
  }
}

}  // namespace tool
