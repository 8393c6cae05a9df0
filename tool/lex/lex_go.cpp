#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::read_literal;

// "//" and "/* */" comments; "..." strings and '...' runes stay on their line, `...` raw
// strings span lines and know no escapes.
std::vector<Span> go_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (c == '/' && next == '/') {
      pos = lex::line_comment(spans, text, pos + 2);
    } else if (c == '/' && next == '*') {
      pos = lex::block_comment(spans, text, pos + 2, "*/");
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
