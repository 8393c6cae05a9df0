#pragma once

#include <string_view>

namespace tool {

// Writes all of `bytes` to the descriptor, going on after a short write or an interrupted
// one; false when a write fails (errno says why).
bool write_all(int fd, std::string_view bytes);

}  // namespace tool
