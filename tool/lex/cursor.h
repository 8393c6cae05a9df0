#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "tool/lex/language.h"

namespace tool::lex {

// What every hand-written lexer keeps: the text, where it is, and the spans found so far.
// The lexers whose reading depends on context (heredocs, regular expressions told from
// division, indentation) are state machines over it; the rest are rows of forms.
class Cursor {
 protected:
  explicit Cursor(std::string_view text) : text_(text) {}

  // The byte at `pos`, or '\0' past the end, so that a look ahead needs no bounds check.
  char at(std::size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<Span> spans_;
};

}  // namespace tool::lex
