#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "tool/lex/language.h"

// Small pieces the lexers share: classes of characters, lines, literals and spans. A line ends
// at "\n", "\r\n" or a lone "\r".
namespace tool::lex {

inline bool is_line_end(char c) {
  return c == '\n' || c == '\r';
}

inline bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Blanks, line ends, form feeds and vertical tabs: what separates words in a script.
inline bool is_space(char c) {
  return is_blank(c) || is_line_end(c) || c == '\f' || c == '\v';
}

inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// ASCII letters and '_': what a name starts with in the script languages.
inline bool is_ascii_word_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// ASCII letters, digits and '_'.
inline bool is_ascii_word_char(char c) {
  return is_ascii_word_start(c) || is_digit(c);
}

// Where a '#' starts a word, and so a comment, in the script languages: right after one of
// these bytes. The two sets differ: the shell's lexer also ends a word at its redirections
// ("echo hi>#x" holds a comment); the generic hash family, which reads many languages, and
// make's recipe lines do not ("a>#b" holds none).
//
// A blank, a line end, or one of the command operators ; | & ( ).
inline bool is_blank_or_command_operator(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case ';':
    case '|':
    case '&':
    case '(':
    case ')':
      return true;
    default:
      return false;
  }
}

// is_blank_or_command_operator, or one of the redirections < and >.
inline bool is_blank_operator_or_redirection(char c) {
  return is_blank_or_command_operator(c) || c == '<' || c == '>';
}

// ASCII letters, digits, '_' and every byte of a multi-byte UTF-8 character: what most
// languages build names of.
inline bool is_word_byte(char c) {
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

// Letters, digits, '_', '$' and every byte of a multi-byte UTF-8 character: the bytes an
// identifier, a keyword, a number or a literal's prefix is made of.
inline bool is_word_or_dollar_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || byte >= 0x80;
}

// The position after the run of word characters starting at `pos`.
std::size_t word_or_dollar_end(std::string_view text, std::size_t pos);

// The length of the character at `pos` when read as UTF-8: 1 for ASCII or a stray byte, never
// reaching past the text.
std::size_t character_length(std::string_view text, std::size_t pos);

// Whether the text at `pos` starts with `marker`. An empty marker is found everywhere, as
// std::string_view::starts_with finds it: a caller whose marker may be absent tests that
// first.
inline bool starts_with_at(std::string_view text, std::size_t pos, std::string_view marker) {
  return marker.empty() || (pos < text.size() && text[pos] == marker.front() &&
                            text.compare(pos, marker.size(), marker) == 0);
}

// The position after the apostrophe at `quote`: after the whole literal when it opens a
// character literal ('x', '\n', '\''), right after the apostrophe when it starts a name that
// has no closing quote: a Rust lifetime or label ('a, 'outer:), an F# type parameter ('T).
std::size_t skip_apostrophe(std::string_view text, std::size_t quote);

// The position after a "#!" line at the very start of the text, or 0: a script's interpreter
// line holds no comment.
std::size_t skip_interpreter_line(std::string_view text);

}  // namespace tool::lex
