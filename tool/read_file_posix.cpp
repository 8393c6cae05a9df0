#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tool/read_file.h"

namespace tool {

namespace {

// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}

  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }

  int get() const { return fd_; }

 private:
  int fd_;
};

std::string system_reason() {
  return std::strerror(errno);
}

}  // namespace

std::optional<std::string> read_whole_file(const std::string& path, std::string& contents) {
  contents.clear();
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    return system_reason();
  }

  struct stat info {};

  if (::fstat(file.get(), &info) != 0) {
    return system_reason();
  }
  // The size is a hint: a file may grow or shrink while it is read, so read to the end.
  std::size_t size = 0;
  contents.resize(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 4096);
  for (;;) {
    if (size == contents.size()) {
      contents.resize(contents.size() * 2);
    }
    const ssize_t got = ::read(file.get(), contents.data() + size, contents.size() - size);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return system_reason();
    }
    if (got == 0) {
      break;
    }
    size += static_cast<std::size_t>(got);
  }
  contents.resize(size);
  return std::nullopt;
}

}  // namespace tool
