#pragma once

#include <cstddef>
#include <string_view>

#include "tool/lex/lexing.h"

// Pieces the lexers of the brace languages (C, Rust, Go, JavaScript, D, F#) share.
namespace tool::code_lexing {

// Letters, digits, '_', '$' and every byte of a multi-byte UTF-8 character: the bytes an
// identifier, a keyword, a number or a literal's prefix is made of.
inline bool is_word_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || byte >= 0x80;
}

inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The position after the run of word characters starting at `pos`.
std::size_t word_end(std::string_view text, std::size_t pos);

// The length of the character at `pos` when read as UTF-8: 1 for ASCII or a stray byte, never
// reaching past the text.
std::size_t character_length(std::string_view text, std::size_t pos);

// Whether the text at `pos` starts with `marker`.
inline bool starts_with(std::string_view text, std::size_t pos, std::string_view marker) {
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

}  // namespace tool::code_lexing
