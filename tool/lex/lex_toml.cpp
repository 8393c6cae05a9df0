#include "tool/lex/comment_spans.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::read_literal;

namespace {

// Where a multi-line string whose body starts at `body` ends. Up to two quotes right before
// the closing delimiter belong to the string: """a""""" holds a"".
lex::Literal read_multi_line(std::string_view text, std::size_t body, char quote) {
  const char delimiter[] = {quote, quote, quote};
  const char escape = quote == '"' ? '\\' : '\0';
  auto literal = read_literal(text, body, std::string_view(delimiter, 3), false, escape);
  for (int extra = 0; extra < 2 && literal.next < text.size() && text[literal.next] == quote;
       ++extra) {
    ++literal.body_end;
    ++literal.next;
  }
  return literal;
}

}  // namespace

// A '#' anywhere outside a string starts a comment, "a = 1#note" included. Basic strings
// ("...", escapes) and literal strings ('...') end at their line; their triple-quoted forms
// span lines.
std::vector<Span> toml_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '#') {
      pos = lex::line_comment(spans, text, pos + 1);
    } else if (c == '"' || c == '\'') {
      const std::string_view quote = text.substr(pos, 1);
      const char escape = c == '"' ? '\\' : '\0';
      if (text.compare(pos, 3, c == '"' ? "\"\"\"" : "'''") == 0) {
        pos = read_multi_line(text, pos + 3, c).next;
      } else {
        pos = read_literal(text, pos + 1, quote, true, escape).next;
      }
    } else {
      ++pos;
    }
  }
  return spans;
}

}  // namespace tool
