#include "tool/lex/forms.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

// C and C++, and the languages that share their tokens: Objective-C, CUDA, GLSL, HLSL,
// Protocol Buffers and Solidity, whose '...' strings read like C's character literals.
namespace tool {

using lex::Form;
using lex::FormKind;
using lex::is_digit;
using lex::is_line_end;
using lex::is_word_or_dollar_byte;
using lex::starts_with_at;
using lex::word_or_dollar_end;

namespace {

// The longest delimiter a raw string may have.
constexpr std::size_t kMaxRawDelimiter = 16;

bool is_horizontal_space(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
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

// The position after the raw string R"delim( ... )delim" whose opening quote is at `quote`,
// or `quote` when no valid delimiter follows it. It spans lines and knows no escapes.
std::size_t raw_string_end_at_quote(std::string_view text, std::size_t quote) {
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

// A number from the '.' at `dot` when a digit follows it (.5), else nothing.
std::size_t fraction_end(std::string_view text, std::size_t dot) {
  return dot + 1 < text.size() && is_digit(text[dot + 1]) ? number_end(text, dot) : dot;
}

// After the raw string that the prefix at `mark` opens, after its prefix when the quote is
// not followed by a valid delimiter (the quote then opens a plain string), or `mark` when the
// word at `mark` is longer than the prefix or no quote follows it.
std::size_t raw_string_end(std::string_view text, std::size_t mark) {
  const std::size_t end = lex::word_or_dollar_end(text, mark);
  const std::string_view word = text.substr(mark, end - mark);
  const bool prefix = word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R";
  return prefix && end < text.size() && text[end] == '"' ? raw_string_end_at_quote(text, end)
                                                         : mark;
}

constexpr Form number_form(std::string_view digit) {
  return {
      .mark = digit, .kind = FormKind::kSkip, .rule = lex::at_identifier_start, .skip = number_end};
}

constexpr Form raw_string_form(std::string_view prefix) {
  return {.mark = prefix,
          .kind = FormKind::kSkip,
          .rule = lex::at_identifier_start,
          .skip = raw_string_end};
}

}  // namespace

// A row per mark; a number is read whole from its first digit, or from a '.' before one.
std::vector<Span> c_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = "//", .kind = FormKind::kLineComment, .spliced = true},
      lex::kSlashBlockComment,
      // Both stay on their line unless a backslash splices the next one on.
      lex::one_line_string("\""),
      lex::one_line_string("'"),
      {.mark = "#", .kind = FormKind::kSkip, .rule = starts_line, .skip = directive_end},
      {.mark = ".", .kind = FormKind::kSkip, .skip = fraction_end},
      number_form("0"),
      number_form("1"),
      number_form("2"),
      number_form("3"),
      number_form("4"),
      number_form("5"),
      number_form("6"),
      number_form("7"),
      number_form("8"),
      number_form("9"),
      raw_string_form("R"),
      raw_string_form("LR"),
      raw_string_form("uR"),
      raw_string_form("UR"),
      raw_string_form("u8R"),
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
