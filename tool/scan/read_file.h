#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tool/cache/file_stamp.h"
#include "tool/scan/open_path.h"

namespace tool {

// A regular file open for reading, by a path of any length. Anything else that took a
// file's place, a pipe or a device that would block or never end, is refused.
class InputFile {
 public:
  explicit InputFile(const std::string& path);

  // The file at `path` relative to the open directory `directory`; a link at its last name
  // is an error (ELOOP's words) when `last` refuses it.
  InputFile(int directory, const std::string& path, LastLink last = LastLink::kFollow);

  // Why the file could not be opened or read, in the system's words ("Permission
  // denied"); nothing while all is well.
  const std::optional<std::string>& error() const { return error_; }

  // Whether the file was gone when it was to be opened (see vanished.h); error() then says
  // why, for a caller that holds the path to exist.
  bool vanished() const { return vanished_; }

  // The file as it was opened, before any of it was read; nothing when it could not be opened.
  const std::optional<FileStamp>& stamp() const { return stamp_; }

  // The size when the file was opened; it may change while it is read.
  std::size_t size_hint() const { return stamp_ ? static_cast<std::size_t>(stamp_->size) : 0; }

  // Appends the next `count` bytes to `buffer`, fewer at the end of the file. Returns the
  // number appended: 0 at the end or on an error.
  std::size_t append_block(std::string& buffer, std::size_t count);

  // Reads the whole file, from its start to its end, into `contents`, replacing what it
  // held. Returns false on an error.
  bool read_all(std::string& contents);

 private:
  FileDescriptor file_;
  std::optional<FileStamp> stamp_;
  // Whether anything has been read, so that read_all must go back to the start.
  bool consumed_ = false;
  bool vanished_ = false;
  std::optional<std::string> error_;
};

// Reads the whole file at `path` into `contents`, replacing what it held (the caller may
// reuse one buffer for many files). Returns nothing on success, otherwise the reason in the
// system's words ("Permission denied").
std::optional<std::string> read_whole_file(const std::string& path, std::string& contents);

}  // namespace tool
