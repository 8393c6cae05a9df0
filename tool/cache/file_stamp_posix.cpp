#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include "tool/cache/file_stamp.h"

namespace tool {

namespace {

std::int64_t nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::optional<FileStamp> stamp_if(int directory, const std::string& path, mode_t type) {
  struct stat info {};

  if (::fstatat(directory, path.c_str(), &info, 0) != 0 || (info.st_mode & S_IFMT) != type) {
    return std::nullopt;
  }
  return stamp_from(info);
}

}  // namespace

EntryKind entry_kind_of(mode_t mode) {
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

std::optional<EntryStamp> entry_stamp_at(int directory, const std::string& path, EntryKind wanted) {
  struct stat info {};

  if (::fstatat(directory, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  EntryStamp entry{entry_kind_of(info.st_mode), std::nullopt};
  // A second call only for a link, which few entries are.
  if (entry.kind == EntryKind::kLink && ::fstatat(directory, path.c_str(), &info, 0) != 0) {
    return entry;
  }
  if (entry_kind_of(info.st_mode) == wanted) {
    entry.stamp = stamp_from(info);
  }
  return entry;
}

std::optional<EntryKind> entry_kind_at(int directory, const std::string& path) {
  struct stat info {};

  if (::fstatat(directory, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return entry_kind_of(info.st_mode);
}

FileStamp stamp_from(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_size), nanoseconds(info.st_mtim),
          nanoseconds(info.st_ctim), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_dev)};
}

std::optional<FileStamp> stamp_at(int directory, const std::string& path) {
  return stamp_if(directory, path, S_IFREG);
}

std::optional<FileStamp> directory_stamp_at(int directory, const std::string& path) {
  return stamp_if(directory, path, S_IFDIR);
}

std::int64_t file_clock_now_ns() {
  // The kernel stamps files from the coarse clock (or, with fine-grained stamps, from a
  // reading no earlier than it); the precise clock may run a tick ahead of it, and a file
  // written in that tick would then look older than the cache.
  struct timespec now {};

  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return nanoseconds(now);
}

}  // namespace tool
