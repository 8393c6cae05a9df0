/*
 * Finds where words, characters, apostrophe forms and a script's first line end. The functions
 * keep no state and move nothing themselves: each returns a position or a length for the calling
 * lexer to apply.
 */
#include "tool/lex/code_lexing.h"

namespace tool::code_lexing {

std::size_t word_end(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_word_char(text[pos])) {
    ++pos;
  }
  return pos;
}

std::size_t character_length(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 1;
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
  if (body >= text.size() || lexing::is_line_end(text[body])) {
    return body;
  }
  // An escape is settled first: in '\'' the one-character test below would take the escaped quote
  // for the closing one.
  if (text[body] == '\\') {
    return lexing::read_literal(text, body, "'", true).next;
  }
  // In 'é' the character has two bytes, so `after` is the closing quote; in 'a, it is the comma,
  // and only the apostrophe is passed.
  const std::size_t after = body + character_length(text, body);
  return after < text.size() && text[after] == '\'' ? after + 1 : body;
}

std::size_t skip_interpreter_line(std::string_view text) {
  return starts_with(text, 0, "#!") ? lexing::find_line_end(text, 2) : 0;
}

}  // namespace tool::code_lexing
