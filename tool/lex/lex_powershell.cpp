#include <algorithm>
#include <vector>

#include "tool/lex/frame_lexer.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"
#include "tool/lex/script_lexing.h"

// PowerShell: '#' line comments and "<# #>" block comments (not nested); '...' strings
// ('' is a quote), "..." strings and @"..."@ here-strings whose "$( )" holds code, @'...'@
// here-strings; the backtick escapes the next character everywhere.
namespace tool {

using lex::add_span;
using lex::find_line_end;
using lex::is_line_end;
using lex::read_literal;
using lex::skip_line_end;

namespace {

enum class Frame {
  kScript,
  kSubexpression,  // $( ... ) inside a string
  kString,         // " ... "
  kHereString,     // @" ... "@
};

struct Context {
  Frame frame;
  // Where the frame's text starts.
  std::size_t begin = 0;
  // Open parentheses inside a subexpression, so that it closes at its own ")".
  std::size_t depth = 0;
};

// Characters of a bare word ("a#b", "https://x/#top"): a '#' right after one is part of
// the word, not a comment.
bool continues_word(char c) {
  return lex::is_ascii_word_char(c) || c == '-' || c == '.' || c == '/' || c == '\\' || c == ':';
}

class PowerShellLexer : public lex::FrameLexer<PowerShellLexer, Context> {
 public:
  explicit PowerShellLexer(std::string_view text) : FrameLexer(text, {Frame::kScript}) {}

 private:
  friend lex::Cursor<PowerShellLexer>;

  std::size_t step(std::size_t pos) {
    switch (top().frame) {
      case Frame::kScript:
      case Frame::kSubexpression:
        return code(pos);
      case Frame::kString:
        return string(pos);
      case Frame::kHereString:
        return here_string(pos);
    }
    return pos + 1;
  }

  void push(Frame frame, std::size_t begin) { FrameLexer::push({frame, begin}); }

  std::size_t code(std::size_t pos) {
    Context& context = stack_.back();
    switch (text_[pos]) {
      case '#': {
        if (pos > 0 && continues_word(text_[pos - 1])) {
          return pos + 1;
        }
        return lex::line_comment(spans_, text_, pos + 1);
      }
      case '<':
        if (at(pos + 1) == '#') {
          const auto comment = read_literal(text_, pos + 2, "#>", false, 0);
          add_span(spans_, pos + 2, comment.body_end);
          return comment.next;
        }
        return pos + 1;
      case '`':
        // The backtick is the escape character.
        return escaped(pos);
      case '\'':
        return single_quoted(pos + 1);
      case '"':
        push(Frame::kString, pos + 1);
        return pos + 1;
      case '@':
        return here_string_start(pos);
      case '$':
        return at(pos + 1) == '{' ? braced_variable(pos + 2) : pos + 1;
      case '(':
        ++context.depth;
        return pos + 1;
      case ')':
        if (context.depth > 0) {
          --context.depth;
        } else if (context.frame == Frame::kSubexpression) {
          pop();
        }
        return pos + 1;
      default:
        return pos + 1;
    }
  }

  // '...' spans lines; '' inside is a quote.
  std::size_t single_quoted(std::size_t body) const {
    std::size_t pos = body;
    while (pos < text_.size()) {
      if (text_[pos] == '\'') {
        if (at(pos + 1) != '\'') {
          return pos + 1;
        }
        ++pos;
      }
      ++pos;
    }
    return text_.size();
  }

  // "${any name}": the name may hold any character but '}'.
  std::size_t braced_variable(std::size_t body) const {
    return read_literal(text_, body, "}", false, '`').next;
  }

  // "$( )" opens code inside a string.
  std::size_t dollar_in_string(std::size_t pos) {
    if (at(pos + 1) == '(') {
      push(Frame::kSubexpression, pos + 2);
      return pos + 2;
    }
    return at(pos + 1) == '{' ? braced_variable(pos + 2) : pos + 1;
  }

  // "@'" or "@\"" with nothing after it on its line opens a here-string; its body is the
  // lines up to one that starts with "'@" or "\"@".
  std::size_t here_string_start(std::size_t pos) {
    const char quote = at(pos + 1);
    if (quote != '\'' && quote != '"') {
      return pos + 1;
    }
    std::size_t p = pos + 2;
    while (lex::is_blank(at(p))) {
      ++p;
    }
    if (p < text_.size() && !is_line_end(text_[p])) {
      return pos + 1;
    }
    const std::size_t body = skip_line_end(text_, p);
    if (quote == '"') {
      push(Frame::kHereString, body);
      return body;
    }
    std::size_t line = body;
    while (line < text_.size()) {
      if (text_.compare(line, 2, "'@") == 0) {
        return line + 2;
      }
      line = skip_line_end(text_, find_line_end(text_, line));
    }
    return text_.size();
  }

  std::size_t string(std::size_t pos) {
    switch (text_[pos]) {
      case '"':
        if (at(pos + 1) == '"') {
          return pos + 2;
        }
        pop();
        return pos + 1;
      case '`':
        return escaped(pos);
      case '$':
        return dollar_in_string(pos);
      default:
        return pos + 1;
    }
  }

  std::size_t here_string(std::size_t pos) {
    const bool line_start = pos == stack_.back().begin || is_line_end(text_[pos - 1]);
    if (line_start && text_.compare(pos, 2, "\"@") == 0) {
      pop();
      return pos + 2;
    }
    switch (text_[pos]) {
      case '`':
        return escaped(pos);
      case '$':
        return dollar_in_string(pos);
      default:
        return pos + 1;
    }
  }
};

}  // namespace

std::vector<Span> powershell_spans(std::string_view text) {
  return PowerShellLexer(text).run();
}

}  // namespace tool
