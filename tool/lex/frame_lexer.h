#pragma once

#include <string_view>
#include <vector>

#include "tool/lex/cursor.h"

namespace tool::lex {

// The base of the state machines that read contexts inside contexts: a string inside a
// command inside a string, a hole of code inside a literal. It owns the stack of frames,
// whose outermost one (the script) is never popped; Cursor's loop hands each position to
// `Lexer::step`, which reads on in the frame on top. `Frame` is what the lexer keeps per
// context.
template <class Lexer, class Frame>
class FrameLexer : public Cursor<Lexer> {
 protected:
  FrameLexer(std::string_view text, Frame outermost) : Cursor<Lexer>(text) {
    stack_.push_back(outermost);
  }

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

  std::vector<Frame> stack_;
};

}  // namespace tool::lex
