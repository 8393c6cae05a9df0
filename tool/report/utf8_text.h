#pragma once

#include <string>
#include <string_view>

namespace tool {

// `text` with every byte that is no part of a valid UTF-8 sequence replaced by U+FFFD, as
// the JSON report shows paths and tag texts read from the disk.
std::string valid_utf8(std::string_view text);

}  // namespace tool
