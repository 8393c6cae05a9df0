#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

// C and C++, and the languages that share their tokens: Objective-C, CUDA, GLSL, HLSL,
// Protocol Buffers and Solidity, whose '...' strings read like C's character literals.
namespace tool {

using lex::add_span;
using lex::find_line_end;
using lex::is_digit;
using lex::is_line_end;
using lex::is_word_or_dollar_byte;
using lex::read_literal;
using lex::skip_line_end;
using lex::starts_with_at;
using lex::word_or_dollar_end;

namespace {

// The longest delimiter a raw string may have.
constexpr std::size_t kMaxRawDelimiter = 16;

bool is_horizontal_space(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Where a "//" comment whose body starts at `body` ends: a backslash right before the line
// end splices the next line onto it, so the comment goes on there.
std::size_t line_comment_end(std::string_view text, std::size_t body) {
  std::size_t end = find_line_end(text, body);
  while (end < text.size() && end > body && text[end - 1] == '\\') {
    end = find_line_end(text, skip_line_end(text, end));
  }
  return end;
}

// The position after the preprocessing number starting at `pos`: digits, letters, '.', an
// exponent's sign, and the digit separators of 1'000'000, which open no character literal.
std::size_t number_end(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const char c = text[pos];
    const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if ((c == 'e' || c == 'E' || c == 'p' || c == 'P') && (next == '+' || next == '-')) {
      pos += 2;
    } else if (c == '\'' && next != '$' && is_word_or_dollar_byte(next)) {
      pos += 2;
    } else if (c == '.' || (c != '$' && is_word_or_dollar_byte(c))) {
      ++pos;
    } else {
      break;
    }
  }
  return pos;
}

bool is_raw_string_prefix(std::string_view word) {
  return word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R";
}

// The position after the raw string R"delim( ... )delim" whose opening quote is at `quote`,
// or `quote` when no valid delimiter follows it. It spans lines and knows no escapes.
std::size_t raw_string_end(std::string_view text, std::size_t quote) {
  const std::size_t delimiter = quote + 1;
  std::size_t paren = delimiter;
  while (paren < text.size() && paren - delimiter <= kMaxRawDelimiter && text[paren] != '(') {
    const char c = text[paren];
    if (c == ')' || c == '\\' || c == '"' || is_horizontal_space(c) || is_line_end(c)) {
      return quote;
    }
    ++paren;
  }
  if (paren >= text.size() || text[paren] != '(') {
    return quote;
  }
  const std::string_view name = text.substr(delimiter, paren - delimiter);
  std::size_t close = paren + 1;
  while ((close = text.find(')', close)) != std::string_view::npos) {
    if (starts_with_at(text, close + 1, name) && close + 1 + name.size() < text.size() &&
        text[close + 1 + name.size()] == '"') {
      return close + name.size() + 2;
    }
    ++close;
  }
  return text.size();
}

// Whether only blanks stand between the start of the line and `pos`.
bool starts_line(std::string_view text, std::size_t pos) {
  while (pos > 0 && is_horizontal_space(text[pos - 1])) {
    --pos;
  }
  return pos == 0 || is_line_end(text[pos - 1]);
}

std::size_t skip_blanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_horizontal_space(text[pos])) {
    ++pos;
  }
  return pos;
}

// The position after the directive name of the '#' at `hash`, and after the header name of
// #include <a//b.h>, which is a file name and opens no comment.
std::size_t directive_end(std::string_view text, std::size_t hash) {
  const std::size_t name = skip_blanks(text, hash + 1);
  const std::size_t name_end = word_or_dollar_end(text, name);
  const std::string_view directive = text.substr(name, name_end - name);
  if (directive != "include" && directive != "include_next" && directive != "import") {
    return name_end;
  }
  const std::size_t open = skip_blanks(text, name_end);
  if (open >= text.size() || text[open] != '<') {
    return name_end;
  }
  std::size_t close = open + 1;
  while (close < text.size() && text[close] != '>' && !is_line_end(text[close])) {
    ++close;
  }
  return close < text.size() && text[close] == '>' ? close + 1 : name_end;
}

}  // namespace

std::vector<Span> c_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (c == '/' && next == '/') {
      const std::size_t end = line_comment_end(text, pos + 2);
      add_span(spans, pos + 2, end);
      pos = end;
    } else if (c == '/' && next == '*') {
      pos = lex::block_comment(spans, text, pos + 2, "*/");
    } else if (c == '"' || c == '\'') {
      // Both stay on their line unless a backslash splices the next one on.
      pos = read_literal(text, pos + 1, text.substr(pos, 1), true).next;
    } else if (c == '#' && starts_line(text, pos)) {
      pos = directive_end(text, pos);
    } else if (is_digit(c) || (c == '.' && is_digit(next))) {
      pos = number_end(text, pos);
    } else if (is_word_or_dollar_byte(c)) {
      const std::size_t end = word_or_dollar_end(text, pos);
      const bool raw = end < text.size() && text[end] == '"' &&
                       is_raw_string_prefix(text.substr(pos, end - pos));
      pos = raw ? raw_string_end(text, end) : end;
    } else {
      ++pos;
    }
  }
  return spans;
}

}  // namespace tool
