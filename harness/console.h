#pragma once

#include <string_view>

namespace harness {

// Where the report and the listing go.
class Writer {
 public:
  virtual ~Writer() = default;

  // Writes `text` whole, or throws FatalError.
  virtual void write(std::string_view text) = 0;
};

// Writes straight to a file descriptor, so that a full device or a closed pipe shows
// at the first write: the text is in the kernel's hands when write() returns. Throws
// FatalError("io error when listing tests: {system's error text}") on failure.
class DescriptorWriter final : public Writer {
 public:
  explicit DescriptorWriter(int descriptor) : descriptor_(descriptor) {}

  void write(std::string_view text) override;

 private:
  int descriptor_;
};

// Standard output's descriptor, for the report.
inline constexpr int kStdout = 1;

// Whether standard output is a terminal (auto colouring depends on it).
bool stdout_is_terminal();

// Writes `text` to standard error. Errors are ignored: there is nowhere left to
// report them.
void write_stderr(std::string_view text) noexcept;

}  // namespace harness
