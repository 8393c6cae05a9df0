#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tool/base/entry_kind.h"
#include "tool/cache/file_stamp.h"
#include "tool/scan/open_path.h"

namespace tool {

// One name in a directory, with its kind as the listing tells it (a link is a link, not
// what it points to).
struct DirectoryEntry {
  std::string name;
  EntryKind kind = EntryKind::kOther;
  // Why the kind could not be told, when the listing did not say and a stat failed.
  std::optional<std::string> error;
  // The name was removed between the listing and the stat: it no longer exists.
  bool vanished = false;
};

// Tells directories apart however they are reached, through links included.
struct DirectoryId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  friend bool operator==(const DirectoryId&, const DirectoryId&) = default;
};

struct DirectoryListing {
  // Known when the directory could be opened.
  std::optional<DirectoryId> id;
  // The directory as it was when its listing began, to tell later that the listing still
  // holds; known with `id`.
  std::optional<FileStamp> stamp;
  // In the order the system gives them, without "." and "..".
  std::vector<DirectoryEntry> entries;
  // Why the directory could not be opened or read to its end, in the system's words
  // ("Permission denied"); the entries read before a failure are kept.
  std::optional<std::string> error;
  // The directory was removed between being listed and being opened: it no longer exists,
  // and `error` is empty.
  bool vanished = false;
};

// Lists the directory at `path`, which may be longer than PATH_MAX. Never throws for what
// the system refuses: that lands in `error`.
DirectoryListing list_directory(const std::string& path);

// The same for `path` relative to the open directory `directory` ("." for itself). When
// `last` refuses a link at its last name, a link there is no directory: the listing is
// `vanished`, as when a link took the place of the directory listed.
DirectoryListing list_directory_at(int directory, const std::string& path,
                                   LastLink last = LastLink::kFollow);

}  // namespace tool
