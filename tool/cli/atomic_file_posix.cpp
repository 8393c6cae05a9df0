#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "tool/cli/atomic_file.h"
#include "tool/manifest/errors.h"

namespace tool {

AtomicFile::AtomicFile(std::filesystem::path path) : path_(std::move(path)) {
  std::error_code error;
  const auto status = std::filesystem::status(path_, error);
  if (std::filesystem::is_directory(status)) {
    throw InvalidArgument(
        fmt::format("cannot write the report to \"{}\": it is a directory", path_.string()));
  }
  // A device or a pipe (/dev/stdout, a FIFO a reader waits on) is written as it is: renaming
  // a file over it would replace it, not write to it.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) {
      throw InvalidArgument(fmt::format("cannot write the report to \"{}\": {}", path_.string(),
                                        std::strerror(errno)));
    }
    committed_ = true;
    return;
  }
  // Beside the file, so that the rename stays on one file system and is atomic.
  const std::filesystem::path directory = path_.parent_path().empty() ? "." : path_.parent_path();
  temporary_ = (directory / fmt::format(".{}.XXXXXX", path_.filename().string())).string();
  fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    throw InvalidArgument(
        fmt::format("cannot write the report to \"{}\": {}", path_.string(), std::strerror(errno)));
  }
  // mkostemp makes the file private; a report is as readable as any file its user writes.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
}

AtomicFile::~AtomicFile() {
  if (!committed_ && !temporary_.empty()) {
    ::unlink(temporary_.c_str());
  }
}

std::optional<std::string> AtomicFile::commit() {
  if (temporary_.empty()) {
    return std::nullopt;
  }
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    return fmt::format("{}: {}", path_.string(), std::strerror(errno));
  }
  committed_ = true;
  return std::nullopt;
}

}  // namespace tool
