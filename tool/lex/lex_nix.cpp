#include "tool/lex/code_lexer.h"
#include "tool/lex/language.h"

namespace tool {

using lex::CodeLexer;
using lex::StringForm;

namespace {

// "$$" keeps the next "{" from opening a hole.
constexpr StringForm kString{.close = "\"", .escape = "\\", .holes = {"${"}, .literals = {"$$"}};
// ''indented'': "'''" is two quotes, "''$" a dollar, "''\" escapes the next byte.
constexpr StringForm kIndented{
    .close = "''", .escape = "''\\", .holes = {"${"}, .literals = {"'''", "''$", "$$"}};

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_scheme_char(char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool is_uri_char(char c) {
  if (is_scheme_char(c) || c == '_') {
    return true;
  }
  switch (c) {
    case '%':
    case '/':
    case '?':
    case ':':
    case '@':
    case '&':
    case '=':
    case '$':
    case ',':
    case '!':
    case '~':
    case '*':
    case '\'':
      return true;
    default:
      return false;
  }
}

// Identifiers hold "'" and "-": "x''" is a name, not a string.
bool is_name_char(char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '\'' || c == '-';
}

// Skips the word at the current position, an unquoted URI ("https://x/*", "a:b") whole:
// its "/*" and "''" start nothing.
void word(CodeLexer& lexer) {
  const std::string_view text = lexer.text();
  std::size_t end = lexer.pos();
  while (end < text.size() && is_scheme_char(text[end])) {
    ++end;
  }
  if (end + 1 < text.size() && text[end] == ':' && is_uri_char(text[end + 1])) {
    ++end;
    while (end < text.size() && is_uri_char(text[end])) {
      ++end;
    }
  }
  lexer.jump(end);
}

}  // namespace

// "#" starts a comment wherever it stands outside a string; "/*" wherever a token may start,
// which is anywhere but inside a string or an unquoted URI (paths hold no "*").
std::vector<Span> nix_spans(std::string_view text) {
  CodeLexer lexer(text);
  while (!lexer.done()) {
    if (lexer.end_of_hole()) {
      continue;
    }
    const char c = lexer.at();
    const char previous = lexer.pos() > 0 ? text[lexer.pos() - 1] : '\0';
    if (c == '#') {
      lexer.line_comment(lexer.pos() + 1);
    } else if (c == '/' && lexer.at(1) == '*') {
      lexer.block_comment(lexer.pos() + 2, "*/");
    } else if (c == '"') {
      lexer.string(lexer.pos() + 1, kString);
    } else if (c == '\'' && lexer.at(1) == '\'' && !is_name_char(previous)) {
      lexer.string(lexer.pos() + 2, kIndented);
    } else if (is_letter(c) && !is_name_char(previous) && !is_scheme_char(previous)) {
      word(lexer);
    } else {
      lexer.advance();
    }
  }
  return lexer.take_spans();
}

}  // namespace tool
