#include "tool/lex/code_lexer.h"
#include "tool/lex/language.h"

namespace tool {

using lex::CodeLexer;
using lex::StringForm;

namespace {

// A string opening with `quotes` ("'", "\"", "'''" or "\"\"\""): interpolated with "${}"
// unless raw, one line unless tripled.
StringForm string_form(std::string_view quotes, bool raw) {
  StringForm form{.close = quotes, .one_line = quotes.size() == 1};
  if (!raw) {
    form.escape = "\\";
    form.holes = {"${"};
  }
  return form;
}

}  // namespace

std::vector<Span> dart_spans(std::string_view text) {
  CodeLexer lexer(text);
  while (!lexer.done()) {
    if (lexer.end_of_hole()) {
      continue;
    }
    const char c = lexer.at();
    // r'...' is raw when the r is a word of its own.
    const bool raw = c == 'r' && (lexer.at(1) == '\'' || lexer.at(1) == '"') &&
                     (lexer.pos() == 0 || !lex::is_word_byte(text[lexer.pos() - 1]));
    const std::size_t quote = raw ? 1 : 0;
    const char q = lexer.at(quote);
    if (c == '/' && lexer.at(1) == '/') {
      lexer.line_comment(lexer.pos() + 2);
    } else if (c == '/' && lexer.at(1) == '*') {
      lexer.block_comment(lexer.pos() + 2, "*/", "/*");
    } else if (q == '\'' || q == '"') {
      const bool tripled = lexer.at(quote + 1) == q && lexer.at(quote + 2) == q;
      const std::string_view quotes = text.substr(lexer.pos() + quote, tripled ? 3 : 1);
      lexer.string(lexer.pos() + quote + quotes.size(), string_form(quotes, raw));
    } else {
      lexer.advance();
    }
  }
  return lexer.take_spans();
}
}  // namespace tool
