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
  if (std::filesystem::is_directory(path_, error)) {
    throw InvalidArgument(fmt::format("cannot write the report to \"{}\": it is a directory",
                                      path_.string()));
  }
  // Beside the file, so that the rename stays on one file system and is atomic.
  const std::filesystem::path directory = path_.parent_path().empty() ? "." : path_.parent_path();
  temporary_ = (directory / fmt::format(".{}.XXXXXX", path_.filename().string())).string();
  fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    throw InvalidArgument(fmt::format("cannot write the report to \"{}\": {}", path_.string(),
                                      std::strerror(errno)));
  }
  // mkostemp makes the file private; a report is as readable as any file its user writes.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
}

AtomicFile::~AtomicFile() {
  if (!committed_) {
    ::unlink(temporary_.c_str());
  }
}

std::optional<std::string> AtomicFile::commit() {
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    return fmt::format("{}: {}", path_.string(), std::strerror(errno));
  }
  committed_ = true;
  return std::nullopt;
}

}  // namespace tool
