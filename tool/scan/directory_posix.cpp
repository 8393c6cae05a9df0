#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "tool/scan/directory.h"
#include "tool/scan/open_path.h"
#include "tool/scan/vanished.h"

namespace tool {

namespace {

// Records why the step that set errno failed, or that the path is simply gone.
void note_failure(std::optional<std::string>& error, bool& vanished) {
  vanished = means_vanished(errno);
  if (!vanished) {
    error = std::strerror(errno);
  }
}

// Most file systems give the kind in the listing; the others need a stat of the name.
DirectoryEntry entry_of(int directory, const dirent64& entry) {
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
    note_failure(result.error, result.vanished);
    return result;
  }
  result.kind = entry_kind_of(info.st_mode);
  return result;
}

}  // namespace

DirectoryListing list_directory(const std::string& path) {
  return list_directory_at(AT_FDCWD, path);
}

DirectoryListing list_directory_at(int directory, const std::string& path, LastLink last) {
  DirectoryListing listing;
  const FileDescriptor opened =
      open_path_at(directory, path, O_RDONLY | O_DIRECTORY | open_flags(last));

  struct stat info {};

  if (!opened.is_open() || ::fstat(opened.get(), &info) != 0) {
    note_failure(listing.error, listing.vanished);
    return listing;
  }
  listing.id =
      DirectoryId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  // Taken before the names are read: a name added while they are read gives the directory a
  // time no earlier than this, and a cache then does not trust the listing.
  listing.stamp = stamp_from(info);
  // The entries a block at a time straight from the system: a directory stream would stat
  // the directory and set its flags once more, three calls for each directory of a large tree.
  alignas(dirent64) char block[32 * 1024];
  for (;;) {
    const ssize_t got = ::getdents64(opened.get(), block, sizeof block);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      // Some file systems refuse to read on in a directory removed while it is read.
      note_failure(listing.error, listing.vanished);
      break;
    }
    if (got == 0) {
      break;
    }
    for (std::size_t offset = 0; offset < static_cast<std::size_t>(got);) {
      const auto* entry = reinterpret_cast<const dirent64*>(block + offset);
      offset += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") {
        listing.entries.push_back(entry_of(opened.get(), *entry));
      }
    }
  }
  return listing;
}

}  // namespace tool
