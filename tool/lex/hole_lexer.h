#pragma once

#include <cstddef>
#include <string_view>

#include "tool/lex/frame_lexer.h"

namespace tool::lex {

// Where a language whose strings hold holes of code is: in code (the file itself, or a hole
// in a string), or in a string.
struct HoleFrame {
  // Empty for code; for a string, its closing delimiter.
  std::string_view close;
  // A string: whether its holes hold code.
  bool interpolates = false;
  // A hole: the brackets open in it, its own included.
  std::size_t brackets = 0;
};

// The base of the lexers of Elixir ("#{ }") and Julia ("$( )"), whose strings know backslash
// escapes and holes of code, and nothing else. `Lexer::code()` reads one step of code and
// leaves a byte it does not know to `other_code()`, which counts a hole's brackets.
template <class Lexer>
class HoleLexer : public FrameLexer<Lexer, HoleFrame> {
 protected:
  // `hole` opens a hole ("#{"); its last byte nests inside it, `hole_close` ends it.
  HoleLexer(std::string_view text, std::string_view hole, char hole_close)
      : FrameLexer<Lexer, HoleFrame>(text, {}), hole_(hole), hole_close_(hole_close) {}

  // A string that `close` ends, whose body starts at `body`.
  void open_string(std::string_view close, bool interpolates, std::size_t body) {
    this->push({close, interpolates, 0});
    this->pos_ = body;
  }

  void other_code() {
    const char c = this->text_[this->pos_];
    if (c == hole_.back() && this->nested()) {
      ++this->top().brackets;
    } else if (c == hole_close_ && this->nested() && --this->top().brackets == 0) {
      this->pop();
    }
    ++this->pos_;
  }

 private:
  friend Cursor<Lexer>;

  void step() {
    if (this->top().close.empty()) {
      static_cast<Lexer&>(*this).code();
    } else {
      string();
    }
  }

  void string() {
    const std::string_view text = this->text_;
    std::size_t& pos = this->pos_;
    const HoleFrame& frame = this->top();
    if (text[pos] == '\\') {
      pos += 2;
    } else if (text.compare(pos, frame.close.size(), frame.close) == 0) {
      pos += frame.close.size();
      this->pop();
    } else if (frame.interpolates && starts_with_at(text, pos, hole_)) {
      this->push({{}, false, 1});
      pos += hole_.size();
    } else {
      ++pos;
    }
  }

  std::string_view hole_;
  char hole_close_;
};

}  // namespace tool::lex
