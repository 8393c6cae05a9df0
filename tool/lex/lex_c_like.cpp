#include <array>

#include "tool/lex/comment_spans.h"
#include "tool/lex/lexing.h"

namespace tool {

using lexing::add_span;
using lexing::read_literal;

namespace {

bool is_identifier_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The position after an apostrophe at `quote`. The apostrophe is shared: C's char
// literals ('x', '\n'), JavaScript's strings ('foo'), Rust's lifetimes and labels ('a,
// 'outer:) and C++'s digit separators (1'000). Only a quote closed on its own line opens a
// literal, and a word after it that the line does not close right away is a lifetime. So a
// JavaScript string such as 'see http://x' reads as code; a comment marker found in it can
// only add a span, and a tag there still needs "[stage->" to count.
std::size_t skip_apostrophe(std::string_view text, std::size_t quote) {
  const std::size_t body = quote + 1;
  if (body < text.size() && is_identifier_char(text[body])) {
    std::size_t word_end = body;
    while (word_end < text.size() && is_identifier_char(text[word_end])) {
      ++word_end;
    }
    if (word_end >= text.size() || text[word_end] != '\'') {
      return body;
    }
    return word_end + 1;
  }
  const auto literal = read_literal(text, body, "'", true);
  const bool closed = literal.next > literal.body_end;
  return closed ? literal.next : body;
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
      pos = lexing::line_comment(spans, text, pos + 2);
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
