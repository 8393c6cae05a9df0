#include <cctype>

#include "tool/lex/comment_spans.h"
#include "tool/lex/hole_lexer.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"
#include "tool/lex/nested_comment.h"

namespace tool {

using lex::add_span;
using lex::read_literal;

namespace {

using lex::is_word_byte;

// After a value an apostrophe is the adjoint operator (a', x[1]', (a+b)'); elsewhere it
// opens a character literal.
bool is_adjoint(std::string_view text, std::size_t quote) {
  if (quote == 0) {
    return false;
  }
  const char before = text[quote - 1];
  return is_word_byte(before) || before == ')' || before == ']' || before == '}' ||
         before == '\'' || before == '.';
}

// Strings' "$( )" holes hold code; a string macro (r"...", raw"...") has none.
class JuliaLexer : public lex::HoleLexer<JuliaLexer> {
 public:
  explicit JuliaLexer(std::string_view text) : HoleLexer(text, "$(", ')') {}

 private:
  friend HoleLexer;

  void code() {
    const char c = text_[pos_];
    const char next = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    if (c == '#' && next == '=') {
      const auto comment = lex::read_nested_comment(text_, pos_ + 2, "#=", "=#");
      add_span(spans_, pos_ + 2, comment.body_end);
      pos_ = comment.next;
    } else if (c == '#') {
      pos_ = lex::line_comment(spans_, text_, pos_ + 1);
    } else if (c == '"' || c == '`') {
      quoted_string(c);
    } else if (c == '\'' && !is_adjoint(text_, pos_)) {
      char_literal();
    } else {
      other_code();
    }
  }

  void quoted_string(char quote) {
    const bool macro = pos_ > 0 && is_word_byte(text_[pos_ - 1]);
    const bool triple = text_.compare(pos_, 3, quote == '"' ? "\"\"\"" : "```") == 0;
    const std::size_t length = triple ? 3 : 1;
    open_string(text_.substr(pos_, length), !macro, pos_ + length);
  }

  // 'x', '\n', '\u00e9', and ''' for the apostrophe itself. A quote that its line does not
  // close is left as a stray character.
  void char_literal() {
    if (text_.compare(pos_, 3, "'''") == 0) {
      pos_ += 3;
      return;
    }
    const auto literal = read_literal(text_, pos_ + 1, "'", true);
    pos_ = literal.next > literal.body_end ? literal.next : pos_ + 1;
  }
};

}  // namespace

// "#" and nested "#= =#" comments, also inside a string's "$( )" hole, which holds code.
// Strings "...", """...""" and commands `...` may span lines; a string macro (r"...",
// raw"...") has no holes. An apostrophe after a value is the adjoint operator, not a
// character literal.
std::vector<Span> julia_spans(std::string_view text) {
  return JuliaLexer(text).run();
}

}  // namespace tool
