#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tool/scan/read_file.h"
#include "tool/scan/vanished.h"

namespace tool {

namespace {

std::string system_reason() {
  return std::strerror(errno);
}

}  // namespace

InputFile::InputFile(const std::string& path) : InputFile(AT_FDCWD, path) {}

InputFile::InputFile(int directory, const std::string& path, LastLink last)
    // Without O_NONBLOCK, opening a pipe that took a file's place waits for a writer.
    : file_(open_path_at(directory, path, O_RDONLY | O_NOCTTY | O_NONBLOCK | open_flags(last))) {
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
  // The size is a hint: a file may grow or shrink while it is read, so read to the end. A
  // short block is the end; asking for one byte more than the size finds it without a
  // second, growing allocation.
  constexpr std::size_t kSmallestBlock = 4096;
  std::size_t block = std::max(kSmallestBlock, size_hint() + 1);
  while (append_block(contents, block) == block) {
    block = contents.size();
  }
  return !error_;
}

std::optional<std::string> read_whole_file(const std::string& path, std::string& contents) {
  InputFile file(path);
  if (!file.read_all(contents)) {
    return file.error();
  }
  return std::nullopt;
}

}  // namespace tool
