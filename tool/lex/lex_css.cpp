#include "tool/lex/code_lexer.h"
#include "tool/lex/language.h"

namespace tool {

using lex::CodeLexer;
using lex::StringForm;

namespace {

bool is_lower_ascii(char c, char lower) {
  return c == lower || c == lower - 'a' + 'A';
}

// The position after an unquoted url(...) starting at the current position, or 0. Its
// body may hold "//" ("url(http://x)"), which is not a comment.
std::size_t unquoted_url_end(const CodeLexer& lexer) {
  const std::string_view text = lexer.text();
  const std::size_t pos = lexer.pos();
  if (!is_lower_ascii(lexer.at(), 'u') || !is_lower_ascii(lexer.at(1), 'r') ||
      !is_lower_ascii(lexer.at(2), 'l') || lexer.at(3) != '(' ||
      (pos > 0 && (lex::is_word_byte(text[pos - 1]) || text[pos - 1] == '-'))) {
    return 0;
  }
  std::size_t body = pos + 4;
  while (body < text.size() && (lex::is_blank(text[body]) || lex::is_line_end(text[body]))) {
    ++body;
  }
  if (body < text.size() && (text[body] == '"' || text[body] == '\'')) {
    return 0;
  }
  return lex::read_literal(text, body, ")", false).next;
}

}  // namespace

// One lexer for CSS, SCSS and Less. "//" starts a line comment as in SCSS and Less; plain
// CSS has no such comment, but outside strings and url(...) it holds "//" nowhere else.
std::vector<Span> css_spans(std::string_view text) {
  static constexpr StringForm kSingle{.close = "'", .escape = "\\", .one_line = true};
  static constexpr StringForm kDouble{.close = "\"", .escape = "\\", .one_line = true};
  CodeLexer lexer(text);
  while (!lexer.done()) {
    const char c = lexer.at();
    if (c == '/' && lexer.at(1) == '/') {
      lexer.line_comment(lexer.pos() + 2);
    } else if (c == '/' && lexer.at(1) == '*') {
      lexer.block_comment(lexer.pos() + 2, "*/");
    } else if (c == '\'') {
      lexer.string(lexer.pos() + 1, kSingle);
    } else if (c == '"') {
      lexer.string(lexer.pos() + 1, kDouble);
    } else if (const std::size_t end = unquoted_url_end(lexer); end != 0) {
      lexer.jump(end);
    } else {
      lexer.advance();
    }
  }
  return lexer.take_spans();
}

}  // namespace tool
