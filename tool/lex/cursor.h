#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool::lex {

// The base of every hand-written lexer: the text, where it is, the spans found so far, and
// the loop that reads it. The lexers whose reading depends on context (heredocs, regular
// expressions told from division, indentation) are state machines over it; the rest are rows
// of forms. `Lexer` derives from Cursor<Lexer> (or from FrameLexer, which adds a stack of
// contexts) and befriends it. Its `step(pos)` reads on from `pos` and returns where it
// stopped, returning the text's size to end the reading; or, in a lexer that moves pos_
// itself, `step()` reads on from pos_.
template <class Lexer>
class Cursor {
 public:
  // The spans where tags count.
  std::vector<Span> run() {
    Lexer& lexer = static_cast<Lexer&>(*this);
    while (pos_ < text_.size()) {
      if constexpr (requires { lexer.step(pos_); }) {
        pos_ = lexer.step(pos_);
      } else {
        lexer.step();
      }
    }
    return std::move(spans_);
  }

 protected:
  explicit Cursor(std::string_view text) : text_(text) {}

  // The byte at `pos`, or '\0' past the end, so that a look ahead needs no bounds check.
  char at(std::size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }

  // The position after the escape character at `pos` and the character it quotes; before a
  // line end it joins the lines, so the whole line end is quoted.
  std::size_t escaped(std::size_t pos) const {
    if (pos + 1 < text_.size() && is_line_end(text_[pos + 1])) {
      return skip_line_end(text_, pos + 1);
    }
    return std::min(pos + 2, text_.size());
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<Span> spans_;
};

}  // namespace tool::lex
