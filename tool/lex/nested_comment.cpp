/*
 * Finds the end of a nested comment by counting marks in one forward pass; both marks must be
 * non-empty, since front() is read from each.
 */
#include "tool/lex/nested_comment.h"

namespace tool::lex {

Literal read_nested_comment(std::string_view text, std::size_t body, std::string_view open,
                            std::string_view close) {
  std::size_t depth = 1;
  std::size_t pos = body;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c != close.front() && c != open.front()) {
      ++pos;
    } else if (text.compare(pos, close.size(), close) == 0) {
      // In "a #[ b ]# c ]#" depth goes 1, 2, 1, 0.
      if (--depth == 0) {
        return {pos, pos + close.size()};
      }
      pos += close.size();
    } else if (text.compare(pos, open.size(), open) == 0) {
      ++depth;
      pos += open.size();
    } else {
      ++pos;
    }
  }
  return {text.size(), text.size()};
}

}  // namespace tool::lex
