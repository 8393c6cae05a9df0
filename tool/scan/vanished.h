#pragma once

#include <cerrno>

namespace tool {

// Whether an open or stat failed because the path no longer exists: a file or directory
// that was listed and then removed (a build deleting and re-creating files beside the run).
// Such a path is left out, as it would have been had the walk come a moment later; it is
// no unreadable file.
inline bool means_vanished(int error) {
  return error == ENOENT || error == ENOTDIR;
}

}  // namespace tool
