/*
 * Cleans text in two steps: valid_utf8 runs first, then a single scan over its bytes swaps
 * forbidden characters for U+FFFD. The scan relies on that order, since it recognises characters
 * by their UTF-8 bytes.
 */
#include "tool/export/xml_safe_text.h"

#include "tool/report/utf8_text.h"

namespace tool {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_forbidden_control(unsigned char c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

}  // namespace

std::string xml_safe_text(std::string_view text) {
  const std::string valid = valid_utf8(text);
  std::string safe;
  safe.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const auto c = static_cast<unsigned char>(valid[i]);
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF in UTF-8.
    const bool non_character = c == 0xEF && i + 2 < valid.size() && valid[i + 1] == '\xBF' &&
                               (valid[i + 2] == '\xBE' || valid[i + 2] == '\xBF');
    if (is_forbidden_control(c)) {
      safe += kReplacement;
    } else if (non_character) {
      safe += kReplacement;
      // With the loop's own ++i this passes all three bytes, so one character gives one
      // replacement.
      i += 2;
    } else {
      safe.push_back(valid[i]);
    }
  }
  return safe;
}

}  // namespace tool
