#include "tool/lex/cursor.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::add_span;
using lex::is_word_or_dollar_byte;
using lex::Literal;
using lex::read_literal;
using lex::skip_apostrophe;
using lex::starts_with_at;

namespace {

// An identifier goes on with primes after its first character: x', fold'.
std::size_t identifier_end(std::string_view text, std::size_t pos) {
  while (pos < text.size() && (is_word_or_dollar_byte(text[pos]) || text[pos] == '\'')) {
    ++pos;
  }
  return pos;
}

// The position after the verbatim string @"..." whose body starts at `body`: no escapes, and
// "" stands for one quote.
std::size_t verbatim_string_end(std::string_view text, std::size_t body) {
  std::size_t pos = body;
  while ((pos = text.find('"', pos)) != std::string_view::npos) {
    if (pos + 1 < text.size() && text[pos + 1] == '"') {
      pos += 2;
    } else {
      return pos + 1;
    }
  }
  return text.size();
}

// The position after the string whose opening quote is at `quote`: """...""" and @"..." know
// no escapes, "..." does; all of them may span lines.
std::size_t string_end(std::string_view text, std::size_t quote) {
  if (text[quote] == '@') {
    return verbatim_string_end(text, quote + 2);
  }
  if (starts_with_at(text, quote, "\"\"\"")) {
    return read_literal(text, quote + 3, "\"\"\"", false, 0).next;
  }
  return read_literal(text, quote + 1, "\"", false).next;
}

bool opens_string(std::string_view text, std::size_t pos) {
  return text[pos] == '"' || (text[pos] == '@' && starts_with_at(text, pos, "@\""));
}

// "(*)" is the multiplication operator as a value, not a comment.
bool opens_comment(std::string_view text, std::size_t pos) {
  return text[pos] == '(' && starts_with_at(text, pos, "(*") && !starts_with_at(text, pos, "(*)");
}

// Reads the block comment whose body starts at `body`. Comments nest, and a string inside one
// is read as a string, so that "*)" in it does not end the comment.
Literal block_comment(std::string_view text, std::size_t body) {
  std::size_t depth = 1;
  std::size_t pos = body;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c != '(' && c != '*' && c != '\'' && c != '"' && c != '@') {
      ++pos;
    } else if (starts_with_at(text, pos, "(*)")) {
      // Neither opens nor closes: the operator, mentioned in a comment.
      pos += 3;
    } else if (starts_with_at(text, pos, "*)")) {
      if (--depth == 0) {
        return {pos, pos + 2};
      }
      pos += 2;
    } else if (opens_comment(text, pos)) {
      ++depth;
      pos += 2;
    } else if (starts_with_at(text, pos, "'\"'")) {
      pos += 3;
    } else if (opens_string(text, pos)) {
      pos = string_end(text, pos);
    } else {
      ++pos;
    }
  }
  return {text.size(), text.size()};
}

// A state machine rather than rows: whether "'" opens a character literal depends on whether
// the "'" before it belonged to an identifier (x'a' is one name), so identifiers are read
// whole.
class FsharpLexer : public lex::Cursor<FsharpLexer> {
 public:
  explicit FsharpLexer(std::string_view text) : Cursor(text) {
    pos_ = lex::skip_interpreter_line(text);
  }

 private:
  friend Cursor;

  std::size_t step(std::size_t pos) {
    const char c = text_[pos];
    if (c == '/' && at(pos + 1) == '/') {
      return lex::line_comment(spans_, text_, pos + 2);
    }
    if (opens_comment(text_, pos)) {
      const Literal comment = block_comment(text_, pos + 2);
      add_span(spans_, pos + 2, comment.body_end);
      return comment.next;
    }
    if (opens_string(text_, pos)) {
      return string_end(text_, pos);
    }
    if (c == '\'') {
      return skip_apostrophe(text_, pos);
    }
    if (is_word_or_dollar_byte(c)) {
      return identifier_end(text_, pos);
    }
    return pos + 1;
  }
};

}  // namespace

// "//" line comments and nested "(* *)" block comments; strings of every form may span lines.
// Interpolated strings ($"...{x}...") are read whole, holes and all.
std::vector<Span> fsharp_spans(std::string_view text) {
  return FsharpLexer(text).run();
}

}  // namespace tool
