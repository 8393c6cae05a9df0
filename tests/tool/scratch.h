#pragma once

#include <filesystem>
#include <string_view>

namespace tool_test {

// A fresh directory under the system's temporary directory, removed with the object, also
// when it holds paths longer than the system's PATH_MAX.
class ScratchDir {
 public:
  ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();

  const std::filesystem::path& path() const { return path_; }

  // Writes `text` byte for byte to `relative`, creating its directories.
  void write(std::string_view relative, std::string_view text) const;

  // Creates the directory `relative` and its parents.
  void make_dir(std::string_view relative) const;

  // Lets every user read the tree and enter its directories, so that a child run as
  // another user reaches the project. Links are left as they are.
  void open_to_everyone() const;

 private:
  std::filesystem::path path_;
};

}  // namespace tool_test
