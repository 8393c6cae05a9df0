/*
 * Escapes text for XML in one pass over its bytes. text_form first makes the input valid UTF-8, so
 * the loop has to deal only with markup characters, white space that depends on the place, and
 * valid characters that XML forbids.
 */
#include "harness/xml_text.h"

#include "harness/text_form.h"

namespace harness {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// U+FFFE and U+FFFF are well-formed UTF-8 but not XML characters.
bool is_noncharacter_at(std::string_view text, std::size_t at) {
  // The size check comes before the third byte is read, as the text may end after two.
  return text.substr(at, 2) == "\xEF\xBF" && at + 2 < text.size() &&
         (text[at + 2] == '\xBE' || text[at + 2] == '\xBF');
}

}  // namespace

std::string xml_escaped(std::string_view text, XmlPlace place) {
  const std::string valid = text_form(text);
  std::string escaped;
  escaped.reserve(valid.size());
  for (std::size_t at = 0; at < valid.size(); ++at) {
    const char c = valid[at];
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\n':
        escaped += place == XmlPlace::kAttribute ? "&#10;" : "\n";
        break;
      case '\t':
        escaped += place == XmlPlace::kAttribute ? "&#9;" : "\t";
        break;
      case '\r':
        escaped += "&#13;";
        break;
      default:
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // replaced as controls.
        if (static_cast<unsigned char>(c) < 0x20) {
          escaped += kReplacement;
        } else if (is_noncharacter_at(valid, at)) {
          escaped += kReplacement;
          // Skips the second and third bytes; the loop's own step passes the first, so three bytes
          // become one replacement.
          at += 2;
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

}  // namespace harness
