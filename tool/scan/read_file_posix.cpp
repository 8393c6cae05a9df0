#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "tool/base/byte_size.h"
#include "tool/scan/read_file.h"
#include "tool/scan/vanished.h"

namespace tool {

namespace {

std::string system_reason() {
  return std::strerror(errno);
}

}  // namespace

InputFile::InputFile(FileDescriptor opened, std::uint64_t size_limit)
    : file_(std::move(opened)), size_limit_(size_limit) {
  if (!file_.is_open()) {
    vanished_ = means_vanished(errno);
    error_ = system_reason();
    return;
  }

  struct stat info {};

  if (::fstat(file_.get(), &info) != 0) {
    error_ = system_reason();
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    error_ = "not a regular file";
    return;
  }
  stamp_ = stamp_from(info);
}

InputFile InputFile::leading_out(std::string reason) {
  errno = EXDEV;
  InputFile refused(FileDescriptor(), 0);
  refused.leads_out_ = true;
  refused.error_ = std::move(reason);
  return refused;
}

std::size_t InputFile::append_block(std::string& buffer, std::size_t count) {
  if (error_) {
    return 0;
  }
  const std::size_t start = buffer.size();
  buffer.resize(start + count);
  std::size_t size = start;
  while (size < buffer.size()) {
    const ssize_t got = ::read(file_.get(), buffer.data() + size, buffer.size() - size);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      error_ = system_reason();
      break;
    }
    if (got == 0) {
      break;
    }
    size += static_cast<std::size_t>(got);
    consumed_ = true;
  }
  buffer.resize(size);
  return size - start;
}

bool InputFile::read_all(std::string& contents) {
  contents.clear();
  if (error_) {
    return false;
  }
  // Only a file searched a block at a time before has been read from; the others are
  // spared the call.
  if (consumed_ && ::lseek(file_.get(), 0, SEEK_SET) != 0) {
    error_ = system_reason();
    return false;
  }
  if (size_hint() > size_limit_) {
    return refuse_as_too_large(contents);
  }
  // The size is a hint: a file may grow or shrink while it is read, so read to the end. A
  // short block is the end; asking for one byte more than the size finds it without a
  // second, growing allocation.
  constexpr std::size_t kSmallestBlock = 4096;
  std::size_t block = std::max(kSmallestBlock, size_hint() + 1);
  for (;;) {
    // One byte past the limit tells a file that grew beyond it while it was read.
    const std::uint64_t room = size_limit_ - contents.size();
    const std::size_t asked = room >= block ? block : static_cast<std::size_t>(room) + 1;
    if (append_block(contents, asked) < asked) {
      break;
    }
    if (contents.size() > size_limit_) {
      return refuse_as_too_large(contents);
    }
    block = contents.size();
  }
  return !error_;
}

bool InputFile::refuse_as_too_large(std::string& contents) {
  contents.clear();
  error_ = fmt::format("larger than the limit of {} (--max-file-size sets it)",
                       format_byte_size(size_limit_));
  return false;
}

}  // namespace tool
