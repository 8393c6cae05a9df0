#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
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

// openat2 without the C library's help: glibc 2.36 has no wrapper for it.
int open_resolving_beneath(int directory, const char* path, int flags) {
  open_how how{};
  how.flags = static_cast<unsigned>(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  // A rename elsewhere on the system while the path resolves makes the kernel give up
  // rather than risk a wrong answer: it expects to be asked again, a few times.
  constexpr int kTries = 8;
  long fd = -1;
  for (int tries = 0; tries < kTries; ++tries) {
    fd = ::syscall(SYS_openat2, directory, path, &how, sizeof how);
    if (fd >= 0 || (errno != EAGAIN && errno != EINTR)) {
      break;
    }
  }
  // A container's system call filter may refuse openat2 outright.
  if (fd < 0 && errno == EPERM) {
    errno = ENOSYS;
  }
  return static_cast<int>(fd);
}

// Opens `path` from `start` a piece at a time when it is longer than one call takes, each
// piece with `open_piece(at, piece, flags)`.
template <class OpenPiece>
FileDescriptor open_in_pieces(int start, const std::string& path, int flags, OpenPiece open_piece) {
  flags |= O_CLOEXEC;
  constexpr std::size_t kLongest = PATH_MAX - 1;
  FileDescriptor directory;
  std::size_t begin = 0;
  // Each piece ends at a slash, and a name is far shorter than PATH_MAX, so every piece
  // fits.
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
    FileDescriptor next(open_piece(at, piece.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!next.is_open()) {
      return closing(directory, std::move(next));
    }
    directory = std::move(next);
    begin = cut + 1;
  }
  const int at = directory.is_open() ? directory.get() : start;
  return closing(directory, FileDescriptor(open_piece(at, path.c_str() + begin, flags)));
}

}  // namespace

FileDescriptor open_path(const std::string& path, int flags) {
  return open_path_at(AT_FDCWD, path, flags);
}

FileDescriptor open_path_at(int start, const std::string& path, int flags) {
  // Symbolic links in a piece are followed as they would be in the whole path.
  return open_in_pieces(start, path, flags, [](int at, const char* piece, int piece_flags) {
    return ::openat(at, piece, piece_flags);
  });
}

FileDescriptor open_beneath(int start, const std::string& path, int flags) {
  return open_in_pieces(start, path, flags, open_resolving_beneath);
}

}  // namespace tool
