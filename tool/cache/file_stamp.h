#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tool/base/entry_kind.h"

struct stat;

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

// The stamp of the regular file at `path` relative to the open directory `directory`, links
// followed; nothing when it cannot be had (a vanished file, a path too long for one call) or
// something else stands there.
std::optional<FileStamp> stamp_at(int directory, const std::string& path);

// The same for a directory. Its times change whenever a name in it is added, removed or
// renamed, so an unchanged stamp vouches for an earlier listing of it.
std::optional<FileStamp> directory_stamp_at(int directory, const std::string& path);

// What stands at a path, looked at as a walk that did not follow a link there would see it.
struct EntryStamp {
  // A link is a link, not what it leads to.
  EntryKind kind = EntryKind::kOther;
  // The stamp of the regular file or directory asked for, when the path is one or is a link
  // leading to one; nothing for anything else.
  std::optional<FileStamp> stamp;
};

// What stands at `path` relative to the open directory `directory`, a link at its last name
// not followed but, for the stamp, looked through: an entry reached through a link the walk
// followed is stamped as what it leads to. `wanted` is kFile or kDirectory. Nothing when
// nothing stands there or it cannot be looked at.
std::optional<EntryStamp> entry_stamp_at(int directory, const std::string& path, EntryKind wanted);

// The kind of what stands at `path` relative to `directory`, a link at its last name not
// followed; nothing when nothing stands there or it cannot be looked at.
std::optional<EntryKind> entry_kind_at(int directory, const std::string& path);

// What a name is, by the type in a stat's mode.
EntryKind entry_kind_of(mode_t mode);

// The stamp in what a stat of a file gave.
FileStamp stamp_from(const struct stat& info);

// The moment from which a file's modification is certain to carry a time no earlier: the
// clock the file system stamps files with, read now, in nanoseconds since 1970.
std::int64_t file_clock_now_ns();

}  // namespace tool
