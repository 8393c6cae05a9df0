#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tool {

// What the file system says about a file without reading it: enough to tell that it has not
// changed since it was last read. An edit changes the size, the modification time or the
// change time; a file put in another's place has another inode.
struct FileStamp {
  std::uint64_t size = 0;
  // Nanoseconds since 1970.
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at `path` relative to the open directory `directory`, links
// followed; nothing when it cannot be had (a vanished file, a path too long for one call).
std::optional<FileStamp> stamp_at(int directory, const std::string& path);

// The stamp of the open file `fd`.
std::optional<FileStamp> stamp_of(int fd);

// The moment from which a file's modification is certain to carry a time no earlier: the
// clock the file system stamps files with, read now, in nanoseconds since 1970.
std::int64_t file_clock_now_ns();

}  // namespace tool
