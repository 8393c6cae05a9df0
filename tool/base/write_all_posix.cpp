/*
 * Calls write() until the view is empty, each time dropping the bytes already written.
 */
#include "tool/base/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace tool {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    // Zero counts as failure, or the loop might never end.
    if (wrote <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace tool
