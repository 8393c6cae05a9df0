#pragma once

#include <fcntl.h>

#include <string>

#include "tool/base/file_descriptor.h"

namespace tool {

// Whether a symbolic link at a path's last name is followed; links on the way to it always are.
// The walk follows a link only where it has found that the link leads inside the project, and
// refuses one where a listing named a file or a directory, so that a listing that lies about a
// name (a cache's, or one the name changed after) cannot lead it elsewhere.
enum class LastLink { kFollow, kRefuse };

// The flags that open(2) takes for `last`.
inline int open_flags(LastLink last) {
  return last == LastLink::kRefuse ? O_NOFOLLOW : 0;
}

// Opens `path` as open(2) does with `flags` (close-on-exec is added), also when the path is
// longer than the system allows in one call (PATH_MAX): a deep project tree may hold such
// paths. A long path is opened a piece at a time, each piece relative to the directory the
// one before it opened. On failure the descriptor is not open and errno holds the reason.
FileDescriptor open_path(const std::string& path, int flags);

// The same with a relative `path` taken from the open directory `directory`: a walk opens
// a project's files from the project's directory, without looking up its ancestors each time.
FileDescriptor open_path_at(int directory, const std::string& path, int flags);

// The same, but the path never resolves to a place above `directory`: neither through ".."
// nor through a symbolic link, and an absolute link is not followed at all. A long path is
// held beneath each directory its pieces open, which is stricter still. Fails with EXDEV
// where the path would leave (or takes an absolute link), and with ENOSYS where the system
// cannot tell (openat2 is missing or forbidden): the caller then checks the real path itself.
FileDescriptor open_beneath(int directory, const std::string& path, int flags);

}  // namespace tool
