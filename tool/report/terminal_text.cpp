#include "tool/report/terminal_text.h"

#include <algorithm>

#include <fmt/format.h>

#include "tool/report/utf8_text.h"

namespace tool {

std::string terminal_text(std::string_view raw) {
  // Most text is printable ASCII, which stays as it is: the report of a large project is
  // written without a second look at each of its characters.
  const bool plain = std::all_of(raw.begin(), raw.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F;
  });
  if (plain) {
    return std::string(raw);
  }
  const std::string text = valid_utf8(raw);
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // U+0080..U+009F, which some terminals obey as controls, are C2 80..C2 9F in UTF-8.
    if (byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) <= 0x9F) {
      ++at;
      shown += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[at]));
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte == '\r') {
      shown += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      shown += fmt::format("\\x{:02x}", byte);
    } else {
      shown += text[at];
    }
  }
  return shown;
}

}  // namespace tool
