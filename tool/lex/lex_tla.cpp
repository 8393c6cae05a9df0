#include "tool/lex/comment_spans.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"
#include "tool/lex/nested_comment.h"

namespace tool {

using lex::read_literal;

// Only "\*" line comments carry tags. Block comments "(* *)", which nest, hold text that is
// switched off, PlusCal included: a "\*" inside one is part of it, not a comment of its own.
// A "\*" inside a string is text.
std::vector<Span> tla_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (c == '\\' && next == '*') {
      pos = lex::line_comment(spans, text, pos + 2);
    } else if (c == '(' && next == '*') {
      pos = lex::read_nested_comment(text, pos + 2, "(*", "*)").next;
    } else if (c == '"') {
      pos = read_literal(text, pos + 1, "\"", true).next;
    } else {
      ++pos;
    }
  }
  return spans;
}

}  // namespace tool
