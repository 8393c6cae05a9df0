/*
 * Escapes text for HTML in one pass over repaired UTF-8, byte by byte.
 */
#include "tool/report/html_text.h"

#include "tool/report/utf8_text.h"

namespace tool {

std::string html(std::string_view raw) {
  const std::string text = valid_utf8(raw);
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      case '\'':
        result += "&#39;";
        break;
      case '\n':
        result += "&#10;";
        break;
      default:
        // The cast matters where char is signed: the bytes of a multi-byte character would be
        // negative, compare below 0x20 and turn into blanks.
        const auto byte = static_cast<unsigned char>(c);
        result += byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
  }
  return result;
}

}  // namespace tool
