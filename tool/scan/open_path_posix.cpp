#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

#include "tool/scan/open_path.h"

namespace tool {

namespace {

// Closes `directory` and returns `opened` with errno as the open left it.
FileDescriptor closing(FileDescriptor& directory, FileDescriptor opened) {
  const int error = errno;
  directory = FileDescriptor();
  errno = error;
  return opened;
}

}  // namespace

FileDescriptor open_path(const std::string& path, int flags) {
  return open_path_at(AT_FDCWD, path, flags);
}

FileDescriptor open_path_at(int start, const std::string& path, int flags) {
  flags |= O_CLOEXEC;
  constexpr std::size_t kLongest = PATH_MAX - 1;
  FileDescriptor directory;
  std::size_t begin = 0;
  // Each piece ends at a slash, and a name is far shorter than PATH_MAX, so every piece
  // fits. Symbolic links in a piece are followed as they would be in the whole path.
  while (path.size() - begin > kLongest) {
    const std::size_t cut = path.rfind('/', begin + kLongest);
    if (cut == std::string::npos || cut < begin) {
      errno = ENAMETOOLONG;
      return FileDescriptor();
    }
    if (cut == begin) {
      ++begin;
      continue;
    }
    const std::string piece = path.substr(begin, cut - begin);
    const int at = directory.is_open() ? directory.get() : start;
    FileDescriptor next(::openat(at, piece.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!next.is_open()) {
      return closing(directory, std::move(next));
    }
    directory = std::move(next);
    begin = cut + 1;
  }
  const int at = directory.is_open() ? directory.get() : start;
  return closing(directory, FileDescriptor(::openat(at, path.c_str() + begin, flags)));
}

}  // namespace tool
