#pragma once

#include <string>
#include <string_view>

namespace support {

// The text form of an output stream: `bytes` as UTF-8, with every maximal invalid
// subpart replaced by one U+FFFD. Valid input comes back unchanged.
std::string text_form(std::string_view bytes);

// The text form of an output stream as a failure message shows it: whole up to
// 4096 bytes, else those bytes followed by "... ({} more bytes)".
std::string shown_form(std::string_view bytes);

}  // namespace support
