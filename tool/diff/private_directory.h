#pragma once

#include <filesystem>

namespace tool {

// A directory of this user's alone (mode 0700), made anew under the system's temporary
// directory (TMPDIR), and removed with everything in it when the object goes: links in it are
// removed, never followed.
class PrivateDirectory {
 public:
  // Throws std::runtime_error, worded for the user, when it cannot be made.
  PrivateDirectory();

  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  ~PrivateDirectory();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tool
