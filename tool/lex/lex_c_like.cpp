#include <array>

#include "tool/lex/comment_spans.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::add_span;
using lex::read_literal;

namespace {

// The position after an apostrophe at `quote`. The apostrophe is shared: C's char
// literals ('x', '\n'), JavaScript's strings ('https://x.org/'), Rust's lifetimes ('a) and
// C++'s digit separators (1'000). A quote that closes on its own line is a literal, whatever
// it holds, so that a URL in a string never opens a comment; a lone one is an apostrophe.
// Two lifetimes on one line then read as a literal between them, which hides only code.
std::size_t skip_apostrophe(std::string_view text, std::size_t quote) {
  const auto literal = read_literal(text, quote + 1, "'", true);
  const bool closed = literal.next > literal.body_end;
  return closed ? literal.next : quote + 1;
}

// The bytes where a comment or a literal may start; the lexer skips the others in a tight
// loop, since most of a file is neither.
constexpr auto kMayStartSomething = [] {
  std::array<bool, 256> table{};
  for (const char c : {'/', '"', '`', '\''}) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}();

}  // namespace

std::vector<Span> c_like_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && !kMayStartSomething[static_cast<unsigned char>(text[pos])]) {
      ++pos;
    }
    if (pos == text.size()) {
      break;
    }
    const char c = text[pos];
    const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (c == '/' && next == '/') {
      pos = lex::line_comment(spans, text, pos + 2);
    } else if (c == '/' && next == '*') {
      const auto close = text.find("*/", pos + 2);
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      add_span(spans, pos + 2, end);
      pos = close == std::string_view::npos ? end : end + 2;
    } else if (c == '"') {
      pos = read_literal(text, pos + 1, "\"", true).next;
    } else if (c == '`') {
      // Template literals (JavaScript) and raw strings (Go) may span lines.
      pos = read_literal(text, pos + 1, "`", false).next;
    } else if (c == '\'') {
      pos = skip_apostrophe(text, pos);
    } else {
      ++pos;
    }
  }
  return spans;
}

}  // namespace tool
