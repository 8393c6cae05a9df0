#pragma once

#include <string>
#include <string_view>

namespace harness {

// `bytes` read as UTF-8, with every maximal invalid subpart replaced by one U+FFFD.
// Valid input comes back unchanged. Failure texts and captured output go through it
// before a report format that must hold valid UTF-8.
std::string text_form(std::string_view bytes);

}  // namespace harness
