#include "tool/lex/lexers.h"
#include "tool/lex/lexing.h"

namespace tool {

using lexing::add_span;
using lexing::find_line_end;
using lexing::read_literal;

// "//" and "/* */" comments; "..." strings and '...' runes stay on their line, `...` raw
// strings span lines and know no escapes.
std::vector<Span> go_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (c == '/' && next == '/') {
      const std::size_t end = find_line_end(text, pos + 2);
      add_span(spans, pos + 2, end);
      pos = end;
    } else if (c == '/' && next == '*') {
      const auto comment = read_literal(text, pos + 2, "*/", false, 0);
      add_span(spans, pos + 2, comment.body_end);
      pos = comment.next;
    } else if (c == '"' || c == '\'') {
      pos = read_literal(text, pos + 1, text.substr(pos, 1), true).next;
    } else if (c == '`') {
      pos = read_literal(text, pos + 1, "`", false, 0).next;
    } else {
      ++pos;
    }
  }
  return spans;
}

}  // namespace tool
