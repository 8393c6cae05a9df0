#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "tool/lex/comment_spans.h"

// Small pieces the comment lexers share. A line ends at "\n", "\r\n" or a lone "\r".
namespace tool::lexing {

inline bool is_line_end(char c) {
  return c == '\n' || c == '\r';
}

inline bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// ASCII letters, digits, '_' and every byte of a multi-byte UTF-8 character: what most
// languages build names of.
inline bool is_identifier_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The delimiter that closes a literal opened by `open`: the matching bracket of "(", "[",
// "{" and "<", else the same character.
inline char closing_delimiter(char open) {
  switch (open) {
    case '(':
      return ')';
    case '[':
      return ']';
    case '{':
      return '}';
    case '<':
      return '>';
    default:
      return open;
  }
}

// The position of the first line-end character at or after `pos`, or text.size().
std::size_t find_line_end(std::string_view text, std::size_t pos);

// The position after the line end at `pos` ("\r\n" counts as one), or `pos` at the end.
std::size_t skip_line_end(std::string_view text, std::size_t pos);

// Where a quoted literal whose body starts at `body` ends.
struct Literal {
  // Where the body ends: at the closing quote, or where the literal was cut off.
  std::size_t body_end;
  // Where lexing goes on: after the closing quote.
  std::size_t next;
};

// Reads a literal body up to `close`. `escape` (0 for none) makes the next character
// literal, a line end included. With `one_line`, an unclosed literal ends at its line end:
// a stray quote then spoils one line, not the rest of the file.
Literal read_literal(std::string_view text, std::size_t body, std::string_view close, bool one_line,
                     char escape = '\\');

// Records the comment whose body runs from `body` to its line's end; returns that end.
std::size_t line_comment(std::vector<Span>& spans, std::string_view text, std::size_t body);

// Records the comment whose body starts at `body` and ends at the first `close`, or at the end
// of the text; returns where lexing goes on, after `close`.
std::size_t block_comment(std::vector<Span>& spans, std::string_view text, std::size_t body,
                          std::string_view close);

// Appends [begin, end) unless it is empty, merging it into the last span when they touch.
void add_span(std::vector<Span>& spans, std::size_t begin, std::size_t end);

}  // namespace tool::lexing
