#include "tool/lex/comment_spans.h"
#include "tool/lex/lexing.h"

namespace tool {

using lexing::add_span;
using lexing::find_line_end;
using lexing::read_literal;

namespace {

// The position after the block comment opening at `open`; TLA+ block comments nest.
std::size_t skip_block_comment(std::string_view text, std::size_t open) {
  std::size_t depth = 0;
  std::size_t pos = open;
  while (pos + 1 < text.size()) {
    if (text[pos] == '(' && text[pos + 1] == '*') {
      ++depth;
      pos += 2;
    } else if (text[pos] == '*' && text[pos + 1] == ')') {
      pos += 2;
      if (--depth == 0) {
        return pos;
      }
    } else {
      ++pos;
    }
  }
  return text.size();
}

}  // namespace

// Only "\*" line comments carry tags; block comments hold text that is switched off.
std::vector<Span> tla_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (c == '\\' && next == '*') {
      const std::size_t end = find_line_end(text, pos + 2);
      add_span(spans, pos + 2, end);
      pos = end;
    } else if (c == '(' && next == '*') {
      pos = skip_block_comment(text, pos);
    } else if (c == '"') {
      pos = read_literal(text, pos + 1, "\"", true).next;
    } else {
      ++pos;
    }
  }
  return spans;
}

}  // namespace tool
