#include "harness/text_form.h"

#include <cstddef>

#include <fmt/format.h>

namespace harness {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The bytes a well-formed sequence may hold after its lead byte: the second
// byte's range depends on the lead (which rules out overlongs, surrogates and
// code points above U+10FFFF), every later byte is 80..BF.
struct Shape {
  std::size_t length;
  unsigned char second_low;
  unsigned char second_high;
};

constexpr Shape shape_of(unsigned char lead) {
  if (lead < 0x80) {
    return {1, 0, 0};
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    return {2, 0x80, 0xBF};
  }
  if (lead == 0xE0) {
    return {3, 0xA0, 0xBF};
  }
  if (lead == 0xED) {
    return {3, 0x80, 0x9F};
  }
  if (lead >= 0xE1 && lead <= 0xEF) {
    return {3, 0x80, 0xBF};
  }
  if (lead == 0xF0) {
    return {4, 0x90, 0xBF};
  }
  if (lead >= 0xF1 && lead <= 0xF3) {
    return {4, 0x80, 0xBF};
  }
  if (lead == 0xF4) {
    return {4, 0x80, 0x8F};
  }
  return {0, 0, 0};  // 80..C1 and F5..FF never start a sequence.
}

// How many bytes from `at` belong to the sequence that starts there: its whole
// length when it is well formed, else the length of its maximal invalid subpart
// (at least 1), which is what one U+FFFD replaces.
std::size_t valid_prefix(std::string_view bytes, std::size_t at, bool& complete) {
  const Shape shape = shape_of(static_cast<unsigned char>(bytes[at]));
  if (shape.length == 0) {
    complete = false;
    return 1;
  }
  std::size_t taken = 1;
  while (taken < shape.length && at + taken < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at + taken]);
    const unsigned char low = taken == 1 ? shape.second_low : 0x80;
    const unsigned char high = taken == 1 ? shape.second_high : 0xBF;
    if (byte < low || byte > high) {
      break;
    }
    ++taken;
  }
  complete = taken == shape.length;
  return taken;
}

// U+0080..U+009F, which some terminals take as controls: C2 80..C2 9F in UTF-8.
bool is_c1_control_at(std::string_view text, std::size_t at) {
  return text[at] == '\xC2' && at + 1 < text.size() &&
         static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

}  // namespace

std::string text_form(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    bool complete = false;
    const std::size_t taken = valid_prefix(bytes, at, complete);
    if (complete) {
      text.append(bytes.substr(at, taken));
    } else {
      text.append(kReplacement);
    }
    at += taken;
  }
  return text;
}

std::string terminal_form(std::string_view bytes) {
  const std::string text = text_form(bytes);
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (is_c1_control_at(text, at)) {
      ++at;
      shown += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[at]));
    } else if (byte == '\r') {
      shown += "\\r";
    } else if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
      shown += fmt::format("\\x{:02x}", byte);
    } else {
      shown += text[at];
    }
  }
  return shown;
}

}  // namespace harness
