#include "tool/lex/forms.h"
#include "tool/lex/language.h"

namespace tool {

using lex::Form;
using lex::FormKind;

namespace {

bool is_lower_ascii(char c, char lower) {
  return c == lower || c == lower - 'a' + 'A';
}

// The position after an unquoted url(...) starting at `pos`, or `pos`. Its body may hold
// "//" ("url(http://x)"), which is not a comment.
std::size_t unquoted_url_end(std::string_view text, std::size_t pos) {
  const auto at = [&](std::size_t offset) {
    return pos + offset < text.size() ? text[pos + offset] : '\0';
  };
  if (!is_lower_ascii(at(1), 'r') || !is_lower_ascii(at(2), 'l') || at(3) != '(' ||
      (pos > 0 && (lex::is_word_byte(text[pos - 1]) || text[pos - 1] == '-'))) {
    return pos;
  }
  std::size_t body = pos + 4;
  while (body < text.size() && (lex::is_blank(text[body]) || lex::is_line_end(text[body]))) {
    ++body;
  }
  if (body < text.size() && (text[body] == '"' || text[body] == '\'')) {
    return pos;
  }
  return lex::read_literal(text, body, ")", false).next;
}

}  // namespace

// One lexer for CSS, SCSS and Less. "//" starts a line comment as in SCSS and Less; plain
// CSS has no such comment, but outside strings and url(...) it holds "//" nowhere else.
std::vector<Span> css_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      lex::kSlashLineComment,
      lex::kSlashBlockComment,
      lex::one_line_string("'"),
      lex::one_line_string("\""),
      {.mark = "u", .kind = FormKind::kSkip, .skip = unquoted_url_end},
      {.mark = "U", .kind = FormKind::kSkip, .skip = unquoted_url_end},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
