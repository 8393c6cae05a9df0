#include "harness/json_text.h"

#include <array>
#include <charconv>

#include <fmt/format.h>

#include "harness/text_form.h"

namespace harness {

std::string json_string(std::string_view text) {
  const std::string valid = text_form(text);
  std::string quoted = "\"";
  for (const char c : valid) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\b':
        quoted += "\\b";
        break;
      case '\f':
        quoted += "\\f";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          quoted += fmt::format("\\u{:04x}", static_cast<unsigned char>(c));
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return quoted;
}

std::string decimal_seconds(std::chrono::duration<double> seconds) {
  // Fixed notation without a precision is the shortest form that reads back to the
  // same double; a duration needs far less room than this.
  std::array<char, 400> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds.count(),
                                 std::chars_format::fixed);
  return std::string(buffer.data(), end.ptr);
}

}  // namespace harness
