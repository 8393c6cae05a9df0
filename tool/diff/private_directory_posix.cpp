/*
 * Makes a uniquely named directory under the system's temporary one and deletes it, contents
 * included, when the owning object ends.
 */
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "tool/diff/private_directory.h"

namespace tool {

namespace fs = std::filesystem;

PrivateDirectory::PrivateDirectory() {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) {
    throw std::runtime_error(
        fmt::format("cannot find the temporary directory: {}", error.message()));
  }
  // mkdtemp makes it with mode 0700 whatever the umask, under a name no other file has.
  std::string name = (base / "quillmark-diff-XXXXXX").string();
  // mkdtemp overwrites the X's inside `name`, so `path_` can be set only after it succeeds.
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error(fmt::format("cannot make a temporary directory in {}: {}",
                                         base.string(), std::strerror(errno)));
  }
  path_ = name;
}

PrivateDirectory::~PrivateDirectory() {
  // Given an error code, remove_all reports failure there instead of throwing from a destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace tool
