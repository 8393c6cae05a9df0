#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace tool {

// A file made anew in the open directory `directory`, beside the file `name` whose place it
// is to take once it is whole: named ".NAME.XXXXXX" with letters no other file has, made
// with O_EXCL, so never through a link or over another file. Removed with the object unless
// it took its name. Renamed relative to `directory`, so that the file lands where the
// temporary one was made, whatever happens to the directory's path meanwhile.
class TemporaryFile {
 public:
  // Not open when it cannot be made; errno then says why. `mode` is applied as open(2)
  // applies it, less the umask.
  TemporaryFile(int directory, std::string_view name, mode_t mode);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  bool is_open() const { return fd_ >= 0; }

  // The file, open for writing; whoever writes it closes it.
  int descriptor() const { return fd_; }

  // Gives the file its name, replacing what had it. Returns 0, or errno's reason.
  int replace();

  // Gives the file its name only if no file has it: EEXIST when one has. Returns 0, or
  // errno's reason.
  int place_new();

 private:
  int directory_;
  std::string name_;
  std::string temporary_;
  int fd_ = -1;
  bool placed_ = false;
};

}  // namespace tool
