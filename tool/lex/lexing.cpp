/*
 * Scans text by byte position: the helpers take a position and return the one where the caller
 * goes on, and keep no state between calls. read_literal does the search for a closing mark, and
 * block_comment and skip_apostrophe build on it. The comment readers record bodies without their
 * marks through add_span, which looks only at the last span, so spans must be added in ascending
 * order.
 */
#include "tool/lex/lexing.h"

namespace tool::lex {

std::size_t find_line_end(std::string_view text, std::size_t pos) {
  while (pos < text.size() && !is_line_end(text[pos])) {
    ++pos;
  }
  return pos;
}

std::size_t skip_line_end(std::string_view text, std::size_t pos) {
  if (pos < text.size() && text[pos] == '\r') {
    ++pos;
    if (pos < text.size() && text[pos] == '\n') {
      ++pos;
    }
    return pos;
  }
  return pos < text.size() && text[pos] == '\n' ? pos + 1 : pos;
}

Literal read_literal(std::string_view text, std::size_t body, std::string_view close, bool one_line,
                     char escape) {
  std::size_t pos = body;
  while (pos < text.size()) {
    const char c = text[pos];
    if (escape != 0 && c == escape) {
      // An escaped "\r\n" is skipped as a pair, or the '\n' left over would end a one_line
      // literal. An escape as the last byte moves pos past the end, so the final return gives
      // text.size() instead of pos.
      pos = pos + 1 < text.size() && is_line_end(text[pos + 1]) ? skip_line_end(text, pos + 1)
                                                                : pos + 2;
      continue;
    }
    if (one_line && is_line_end(c)) {
      return {pos, pos};
    }
    // front() needs a non-empty view, so emptiness is tested first.
    if ((close.empty() || c == close.front()) && text.compare(pos, close.size(), close) == 0) {
      return {pos, pos + close.size()};
    }
    ++pos;
  }
  return {text.size(), text.size()};
}

std::size_t line_comment(std::vector<Span>& spans, std::string_view text, std::size_t body) {
  const std::size_t end = find_line_end(text, body);
  add_span(spans, body, end);
  return end;
}

std::size_t block_comment(std::vector<Span>& spans, std::string_view text, std::size_t body,
                          std::string_view close) {
  const Literal comment = read_literal(text, body, close, false, 0);
  add_span(spans, body, comment.body_end);
  return comment.next;
}

void add_span(std::vector<Span>& spans, std::size_t begin, std::size_t end) {
  if (begin >= end) {
    return;
  }
  if (!spans.empty() && spans.back().end == begin) {
    spans.back().end = end;
    return;
  }
  spans.push_back({begin, end});
}

std::size_t word_or_dollar_end(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_word_or_dollar_byte(text[pos])) {
    ++pos;
  }
  return pos;
}

std::size_t character_length(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 1;
  // A lead byte of 0xE2 gives 3; a stray continuation byte such as 0x80 is below 0xC0 and keeps 1.
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  std::size_t end = pos + 1;
  // Only continuation bytes belong to the character: invalid UTF-8 ends it early.
  while (end < text.size() && end < pos + length &&
         (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
    ++end;
  }
  return end - pos;
}

std::size_t skip_apostrophe(std::string_view text, std::size_t quote) {
  const std::size_t body = quote + 1;
  if (body >= text.size() || lex::is_line_end(text[body])) {
    return body;
  }
  if (text[body] == '\\') {
    return lex::read_literal(text, body, "'", true).next;
  }
  // With the quote at 0, 'x' has its closing quote at 2 and gives 3; 'outer has a 'u' there, so it
  // gives 1.
  const std::size_t after = body + character_length(text, body);
  return after < text.size() && text[after] == '\'' ? after + 1 : body;
}

std::size_t skip_interpreter_line(std::string_view text) {
  // Stops at the line end, not after it, so the caller still meets that line end.
  return starts_with_at(text, 0, "#!") ? lex::find_line_end(text, 2) : 0;
}

}  // namespace tool::lex
