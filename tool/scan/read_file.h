#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tool/cache/file_stamp.h"
#include "tool/scan/open_path.h"

namespace tool {

// How a file to read is opened. Without O_NONBLOCK, opening a pipe that took a file's place
// waits for a writer.
inline constexpr int kInputFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK;

// A regular file open for reading (ProjectFiles opens the project's). Anything else that took
// a file's place, a pipe or a device that would block or never end, is refused.
class InputFile {
 public:
  // A file just opened as `opened` (with kInputFlags); when it is not open, errno still holds
  // why. read_all refuses to hold more than `size_limit` bytes of it.
  InputFile(FileDescriptor opened, std::uint64_t size_limit);

  // A file that is not opened at all, for `reason`: it leads out of the project.
  static InputFile leading_out(std::string reason);

  // Why the file could not be opened or read, in the system's words ("Permission
  // denied"); nothing while all is well.
  const std::optional<std::string>& error() const { return error_; }

  // Whether the file was gone when it was to be opened (see vanished.h); error() then says
  // why, for a caller that holds the path to exist.
  bool vanished() const { return vanished_; }

  // Whether the file was refused unopened because it leads out of the project; error() then
  // says where to, never what it holds.
  bool leads_out() const { return leads_out_; }

  // The file as it was opened, before any of it was read; nothing when it could not be opened.
  const std::optional<FileStamp>& stamp() const { return stamp_; }

  // The most read_all holds of the file.
  std::uint64_t size_limit() const { return size_limit_; }

  // The size when the file was opened; it may change while it is read.
  std::size_t size_hint() const { return stamp_ ? static_cast<std::size_t>(stamp_->size) : 0; }

  // Appends the next `count` bytes to `buffer`, fewer at the end of the file. Returns the
  // number appended: 0 at the end or on an error.
  std::size_t append_block(std::string& buffer, std::size_t count);

  // Reads the whole file, from its start to its end, into `contents`, replacing what it
  // held. Returns false on an error, and when the file is larger than the size limit: that
  // is known from its size before anything is read, and never more than one byte past the
  // limit is held of a file that grows while it is read.
  bool read_all(std::string& contents);

 private:
  bool refuse_as_too_large(std::string& contents);

  FileDescriptor file_;
  std::optional<FileStamp> stamp_;
  // Whether anything has been read, so that read_all must go back to the start.
  bool consumed_ = false;
  bool vanished_ = false;
  bool leads_out_ = false;
  std::uint64_t size_limit_;
  std::optional<std::string> error_;
};

}  // namespace tool
