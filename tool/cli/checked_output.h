#pragma once

#include <array>
#include <optional>
#include <streambuf>
#include <string>

namespace tool {

// A stream buffer over a file descriptor that remembers why a write failed. std::cout
// keeps no errno and is flushed after main returns, where nobody looks: a report written to
// a full disk or a closed pipe would be a silent success. Once a write has failed, the
// stream goes bad and nothing more is written.
class CheckedOutput : public std::streambuf {
 public:
  explicit CheckedOutput(int fd);
  CheckedOutput(const CheckedOutput&) = delete;
  CheckedOutput& operator=(const CheckedOutput&) = delete;

  // Writes what is buffered and closes the descriptor, which is where some file systems
  // report a failed write. Returns why a write, the flush or the close failed, in the
  // system's words ("No space left on device"); nothing when every byte arrived.
  std::optional<std::string> finish();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;

 private:
  bool write_all(const char* data, std::size_t count);
  bool flush_buffer();

  int fd_;
  std::array<char, 64 * 1024> buffer_{};
  std::optional<std::string> error_;
};

// Makes sure that descriptors 0, 1 and 2 are open before anything else is opened, so that
// no file the tool opens later takes the place of standard output. A closed standard output
// is kept unwritable (/dev/null opened read-only), so that the report's first write fails
// with "Bad file descriptor" instead of going to a file or vanishing.
void hold_standard_descriptors();

}  // namespace tool
