#pragma once

#include <string>
#include <string_view>

namespace tool {

// `text` as XML 1.0 can carry it: every byte that is no part of valid UTF-8, and every
// character XML 1.0 forbids (the C0 controls but tab, line feed and carriage return, and
// U+FFFE and U+FFFF), replaced by U+FFFD, so that an export of any manifest is well-formed.
// Markup characters are left for the writer to escape.
std::string xml_safe_text(std::string_view text);

}  // namespace tool
