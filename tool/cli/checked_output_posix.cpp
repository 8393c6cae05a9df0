#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tool/cli/checked_output.h"

namespace tool {

CheckedOutput::CheckedOutput(int fd) : fd_(fd) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool CheckedOutput::write_all(const char* data, std::size_t count) {
  while (count > 0 && !error_) {
    const ssize_t wrote = ::write(fd_, data, count);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      error_ = wrote < 0 ? std::strerror(errno) : "nothing was written";
      break;
    }
    data += wrote;
    count -= static_cast<std::size_t>(wrote);
  }
  return !error_;
}

bool CheckedOutput::flush_buffer() {
  const auto count = static_cast<std::size_t>(pptr() - pbase());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return write_all(buffer_.data(), count);
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c) {
  if (!flush_buffer()) {
    return traits_type::eof();
  }
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize CheckedOutput::xsputn(const char* data, std::streamsize count) {
  const auto size = static_cast<std::size_t>(count);
  const auto room = static_cast<std::size_t>(epptr() - pptr());
  if (size <= room) {
    std::memcpy(pptr(), data, size);
    pbump(static_cast<int>(count));
    return count;
  }
  // Larger than what is left: send the buffer and the new text straight on.
  if (!flush_buffer() || !write_all(data, size)) {
    return 0;
  }
  return count;
}

int CheckedOutput::sync() {
  return flush_buffer() ? 0 : -1;
}

std::optional<std::string> CheckedOutput::finish() {
  flush_buffer();
  if (fd_ >= 0 && ::close(fd_) != 0 && !error_ && errno != EINTR) {
    error_ = std::strerror(errno);
  }
  fd_ = -1;
  return error_;
}

void hold_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // open() takes the lowest free descriptor, which is `fd`: those below it are open.
    const int flags = fd == STDOUT_FILENO ? O_RDONLY : O_RDWR;
    if (::open("/dev/null", flags) != fd) {
      // Without /dev/null nothing can be held open; the writes then fail on their own.
      return;
    }
  }
}

}  // namespace tool
