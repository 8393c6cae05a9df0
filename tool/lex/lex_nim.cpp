#include <cctype>

#include "tool/lex/comment_spans.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"
#include "tool/lex/nested_comment.h"

namespace tool {

using lex::add_span;
using lex::read_literal;

namespace {

using lex::is_word_byte;

// Where a long string """...""" whose body starts at `body` ends: at the last three quotes
// of the first run of three or more.
lex::Literal read_long_string(std::string_view text, std::size_t body) {
  const auto close = text.find("\"\"\"", body);
  if (close == std::string_view::npos) {
    return {text.size(), text.size()};
  }
  std::size_t end = close + 3;
  while (end < text.size() && text[end] == '"') {
    ++end;
  }
  return {end - 3, end};
}

// A raw string: no escapes, "" stands for one quote; it ends at its line.
lex::Literal read_raw_string(std::string_view text, std::size_t body) {
  std::size_t pos = body;
  while (pos < text.size() && !lex::is_line_end(text[pos])) {
    if (text[pos] == '"') {
      if (pos + 1 < text.size() && text[pos + 1] == '"') {
        pos += 2;
        continue;
      }
      return {pos, pos + 1};
    }
    ++pos;
  }
  return {pos, pos};
}

}  // namespace

// "#" and "##" comments and nested "#[ ]#" and "##[ ]##" block comments. Strings "..."
// (escapes), raw strings r"..." and ident"..." ("" for a quote), long strings """...""" and
// character literals 'x' are text. An apostrophe after a number or a name is a type suffix
// (1'i32), not a character literal.
std::vector<Span> nim_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '#') {
      const std::size_t marks = text.compare(pos, 2, "##") == 0 ? 2 : 1;
      if (pos + marks < text.size() && text[pos + marks] == '[') {
        const std::string_view open = marks == 2 ? "##[" : "#[";
        const std::string_view close = marks == 2 ? "]##" : "]#";
        const auto comment = lex::read_nested_comment(text, pos + open.size(), open, close);
        add_span(spans, pos + open.size(), comment.body_end);
        pos = comment.next;
      } else {
        pos = lex::line_comment(spans, text, pos + marks);
      }
    } else if (c == '"') {
      const bool raw = pos > 0 && is_word_byte(text[pos - 1]);
      if (text.compare(pos, 3, "\"\"\"") == 0) {
        pos = read_long_string(text, pos + 3).next;
      } else if (raw) {
        pos = read_raw_string(text, pos + 1).next;
      } else {
        pos = read_literal(text, pos + 1, "\"", true).next;
      }
    } else if (c == '\'' && (pos == 0 || !is_word_byte(text[pos - 1]))) {
      const auto literal = read_literal(text, pos + 1, "'", true);
      pos = literal.next > literal.body_end ? literal.next : pos + 1;
    } else if (c == '`') {
      pos = read_literal(text, pos + 1, "`", true, '\0').next;
    } else {
      ++pos;
    }
  }
  return spans;
}

}  // namespace tool
