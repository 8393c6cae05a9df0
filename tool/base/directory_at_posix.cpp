#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "tool/base/directory_at.h"

namespace tool {

FileDescriptor open_directory_at(int parent, const std::string& name, bool create) {
  if (create && ::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
    return FileDescriptor();
  }
  FileDescriptor directory(
      ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!directory.is_open() && errno == ENOTDIR) {
    // Linux may say ENOTDIR for a link that O_NOFOLLOW stopped at; the caller is told which.
    struct stat info {};

    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
      errno = ELOOP;
    } else {
      errno = ENOTDIR;
    }
  }
  return directory;
}

}  // namespace tool
