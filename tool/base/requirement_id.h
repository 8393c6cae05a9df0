#pragma once

#include <string_view>

namespace tool {

// The rule for requirement ids, worded to follow the id in a message.
inline constexpr std::string_view kRequirementIdRule =
    "may only hold letters, digits, '-', '_' and '.'";

// A letter, digit, '-', '_' or '.'; ASCII only, so tags read the same in every locale.
constexpr bool is_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

// A non-empty run of id characters, such as "REQ-A-001".
constexpr bool is_requirement_id(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  for (char c : text) {
    if (!is_id_char(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace tool
