/*
 * Decides whether an address may lead links by reading its scheme as a browser would and comparing
 * it with the two accepted ones.
 */
#include "tool/report/link_base.h"

#include <cstddef>

namespace tool {

namespace {

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_scheme_char(char c) {
  return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Setting bit 0x20 lowers an ASCII letter: 'H' (0x48) becomes 'h' (0x68). Only the first
    // argument is lowered, so the second must be lower case already.
    const char c = is_alpha(text[i]) ? static_cast<char>(text[i] | 0x20) : text[i];
    if (c != lower_word[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool is_allowed_link_base(std::string_view base) {
  for (const char c : base) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      return false;
    }
  }
  // A browser skips leading blanks before it reads a scheme, as a letter followed by
  // letters, digits, "+", "-" or "." up to a ":".
  const std::size_t start = base.find_first_not_of(' ');
  if (start == std::string_view::npos || !is_alpha(base[start])) {
    return true;
  }
  std::size_t end = start;
  while (end < base.size() && is_scheme_char(base[end])) {
    ++end;
  }
  // Only a ":" directly after the scheme characters makes a scheme: "src/a:b" stops at "/" and is
  // relative, while "localhost:80" has the scheme "localhost" and is refused.
  if (end == base.size() || base[end] != ':') {
    return true;
  }
  const std::string_view scheme = base.substr(start, end - start);
  return equals_ignoring_case(scheme, "http") || equals_ignoring_case(scheme, "https");
}

}  // namespace tool
