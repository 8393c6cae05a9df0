#include "tool/lex/comment_spans.h"
#include "tool/lex/lexing.h"

namespace tool {

using lexing::add_span;
using lexing::find_line_end;
using lexing::read_literal;

namespace {

bool is_string_prefix(char c) {
  switch (c) {
    case 'r':
    case 'R':
    case 'u':
    case 'U':
    case 'b':
    case 'B':
    case 'f':
    case 'F':
      return true;
    default:
      return false;
  }
}

// Whether the string opening at `quote` starts its line's statement, as a docstring does:
// only blanks and at most two prefix letters (r, u, b, f) stand before it on the line.
bool starts_statement(std::string_view text, std::size_t quote) {
  std::size_t pos = quote;
  for (int letters = 0; letters < 2 && pos > 0 && is_string_prefix(text[pos - 1]); ++letters) {
    --pos;
  }
  while (pos > 0 && (text[pos - 1] == ' ' || text[pos - 1] == '\t')) {
    --pos;
  }
  return pos == 0 || lexing::is_line_end(text[pos - 1]);
}

}  // namespace

std::vector<Span> python_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '#') {
      const std::size_t end = find_line_end(text, pos + 1);
      add_span(spans, pos + 1, end);
      pos = end;
    } else if (c == '"' || c == '\'') {
      const std::string_view triple = c == '"' ? "\"\"\"" : "'''";
      if (text.compare(pos, 3, triple) == 0) {
        const auto literal = read_literal(text, pos + 3, triple, false);
        // A triple-quoted string elsewhere (x = """...""") is data, not documentation.
        if (starts_statement(text, pos)) {
          add_span(spans, pos + 3, literal.body_end);
        }
        pos = literal.next;
      } else {
        pos = read_literal(text, pos + 1, triple.substr(0, 1), true).next;
      }
    } else {
      ++pos;
    }
  }
  return spans;
}

}  // namespace tool
