#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tool/base/file_descriptor.h"
#include "tool/base/temporary_file.h"

struct stat;

namespace tool {

// A file written whole or not at all: the text goes to a temporary file beside it, in the
// same directory, which takes the file's name only once every byte is written. A run that
// fails, or is killed, never leaves half a report, and a report that was there stays until
// the new one replaces it, with the old one's mode (and owner, where the user may give it).
//
// Inside `project`, whose files a checkout (a pull request) may have made, nothing is written
// through a link or into anything but a regular file of one name: a symbolic link on the way
// or at the file, a device, a FIFO, a socket or a file with several hard links is refused.
// Outside it the user's own path is taken as given: a device or a pipe (/dev/stdout) is
// written straight to, a link followed, and a file with several hard links written in place,
// so that every name keeps it.
class AtomicFile {
 public:
  // Opens the file's directory and creates the temporary file. Throws InvalidArgument naming
  // `path` when its directory is missing or cannot take a file, or when the file is refused
  // as said above: a user's mistake or a planted trap, found before any work is done.
  // `project` is nothing when not even the starting directory is known. `what` names what is
  // written, for those messages.
  AtomicFile(std::filesystem::path path, const std::optional<std::filesystem::path>& project,
             std::string_view what = "the report");
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~AtomicFile() = default;

  // The file to write; whoever writes it closes it.
  int descriptor() const { return temporary_ ? temporary_->descriptor() : fd_; }

  // Gives the temporary file the final name; the caller has written and closed it. Returns
  // why that failed, in the system's words.
  std::optional<std::string> commit();

 private:
  void open_inside(const std::filesystem::path& project, const std::filesystem::path& relative);
  void open_outside();
  void make_temporary(const std::string& name, const struct stat* replaced);

  std::filesystem::path path_;
  std::string what_;
  // The directory the temporary file is made in and renamed in; declared first, so that it
  // outlives the temporary file, which is removed through it.
  FileDescriptor directory_;
  std::optional<TemporaryFile> temporary_;
  // A file written straight to, when there is no temporary file.
  int fd_ = -1;
};

}  // namespace tool
