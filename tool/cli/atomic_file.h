#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tool {

// A file written whole or not at all: the text goes to a temporary file beside it, in the
// same directory, which takes the file's name only once every byte is written. A run that
// fails, or is killed, never leaves half a report, and a report that was there stays until
// the new one replaces it. A path that names a device or a pipe (/dev/stdout) is written
// straight to.
class AtomicFile {
 public:
  // Creates the temporary file. Throws InvalidArgument naming `path` when its directory is
  // missing or cannot take a file: a user's mistake, found before any work is done.
  explicit AtomicFile(std::filesystem::path path);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~AtomicFile();

  // The temporary file, open for writing; whoever writes it closes it.
  int descriptor() const { return fd_; }

  // Gives the temporary file the final name; the caller has written and closed it. Returns
  // why that failed, in the system's words.
  std::optional<std::string> commit();

 private:
  std::filesystem::path path_;
  std::string temporary_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace tool
