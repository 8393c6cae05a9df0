#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "tool/scan/directory.h"
#include "tool/scan/open_path.h"

namespace tool {

namespace {

EntryKind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) {
    return EntryKind::kFile;
  }
  if (S_ISDIR(mode)) {
    return EntryKind::kDirectory;
  }
  if (S_ISLNK(mode)) {
    return EntryKind::kLink;
  }
  return EntryKind::kOther;
}

// Most file systems give the kind in the listing; the others need a stat of the name.
DirectoryEntry entry_of(int directory, const dirent& entry) {
  DirectoryEntry result{entry.d_name, EntryKind::kOther, std::nullopt};
  switch (entry.d_type) {
    case DT_REG:
      result.kind = EntryKind::kFile;
      return result;
    case DT_DIR:
      result.kind = EntryKind::kDirectory;
      return result;
    case DT_LNK:
      result.kind = EntryKind::kLink;
      return result;
    case DT_UNKNOWN:
      break;
    default:
      return result;
  }

  struct stat info {};

  if (::fstatat(directory, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    result.error = std::strerror(errno);
    return result;
  }
  result.kind = kind_of_mode(info.st_mode);
  return result;
}

}  // namespace

DirectoryListing list_directory(const std::string& path) {
  DirectoryListing listing;
  FileDescriptor opened = open_path(path, O_RDONLY | O_DIRECTORY);

  struct stat info {};

  if (!opened.is_open() || ::fstat(opened.get(), &info) != 0) {
    listing.error = std::strerror(errno);
    return listing;
  }
  listing.id =
      DirectoryId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  DIR* directory = ::fdopendir(opened.get());
  if (directory == nullptr) {
    listing.error = std::strerror(errno);
    return listing;
  }
  // The stream owns the descriptor from here on.
  opened.release();
  for (;;) {
    // readdir tells the end from a failure only by errno.
    errno = 0;
    const dirent* entry = ::readdir(directory);
    if (entry == nullptr) {
      if (errno != 0) {
        listing.error = std::strerror(errno);
      }
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      listing.entries.push_back(entry_of(::dirfd(directory), *entry));
    }
  }
  ::closedir(directory);
  return listing;
}

}  // namespace tool
