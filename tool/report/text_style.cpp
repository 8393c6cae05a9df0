/*
 * Wraps text in an escape sequence and a reset, or copies it when colour is off.
 */
#include "tool/report/text_style.h"

#include <fmt/format.h>

namespace tool {

std::string TextStyle::paint(std::string_view code, std::string_view text) const {
  if (!color_) {
    return std::string(text);
  }
  return fmt::format("\x1b[{}m{}\x1b[0m", code, text);
}

}  // namespace tool
