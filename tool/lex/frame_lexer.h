#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "tool/lex/cursor.h"
#include "tool/lex/lexing.h"

namespace tool::lex {

// The base of the state machines that read contexts inside contexts: a string inside a
// command inside a string, a hole of code inside a literal. It owns the stack of frames,
// whose outermost one (the script) is never popped, and the loop that hands each position to
// `Lexer::step`, which reads on from there in the frame on top and returns where it stopped;
// returning the text's size ends the reading. `Lexer` derives from FrameLexer<Lexer, Frame>
// and befriends it; `Frame` is what it keeps per context.
template <class Lexer, class Frame>
class FrameLexer : protected Cursor {
 public:
  // The spans where tags count.
  std::vector<Span> run() {
    while (pos_ < text_.size()) {
      pos_ = static_cast<Lexer&>(*this).step(pos_);
    }
    return std::move(spans_);
  }

 protected:
  FrameLexer(std::string_view text, Frame outermost) : Cursor(text) { stack_.push_back(outermost); }

  Frame& top() { return stack_.back(); }

  const Frame& top() const { return stack_.back(); }

  // Whether a frame is open inside the outermost one.
  bool nested() const { return stack_.size() > 1; }

  void push(const Frame& frame) { stack_.push_back(frame); }

  // Ends the innermost frame. The outermost stays, so that a stray closer ends nothing.
  void pop() {
    if (stack_.size() > 1) {
      stack_.pop_back();
    }
  }

  // The position after the escape character at `pos` and the character it quotes; before a
  // line end it joins the lines, so the whole line end is quoted.
  std::size_t escaped(std::size_t pos) const {
    if (pos + 1 < text_.size() && is_line_end(text_[pos + 1])) {
      return skip_line_end(text_, pos + 1);
    }
    return std::min(pos + 2, text_.size());
  }

  std::vector<Frame> stack_;
};

}  // namespace tool::lex
