#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// A file of its own for a target whose code under test reads a path: made once in a fresh
// directory under the system's temporary directory, rewritten with each input.
class ScratchFile {
 public:
  explicit ScratchFile(std::string_view name);

  const std::string& path() const { return path_; }

  // Makes `bytes` the file's whole content.
  void write(std::string_view bytes) const;

 private:
  std::string path_;
};

}  // namespace fuzz
