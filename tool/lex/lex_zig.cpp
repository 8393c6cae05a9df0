#include "tool/lex/code_lexer.h"
#include "tool/lex/language.h"

namespace tool {

using lex::CodeLexer;
using lex::StringForm;

// Zig has only line comments ("//", "///", "//!") and multi-line strings made of "\\" lines.
std::vector<Span> zig_spans(std::string_view text) {
  static constexpr StringForm kString{.close = "\"", .escape = "\\", .one_line = true};
  static constexpr StringForm kChar{.close = "'", .escape = "\\", .one_line = true};
  CodeLexer lexer(text);
  while (!lexer.done()) {
    const char c = lexer.at();
    if (c == '/' && lexer.at(1) == '/') {
      lexer.line_comment(lexer.pos() + 2);
    } else if (c == '\\' && lexer.at(1) == '\\') {
      // A line of a multi-line string: the rest of the line is text.
      lexer.jump(lex::find_line_end(text, lexer.pos()));
    } else if (c == '"') {
      lexer.string(lexer.pos() + 1, kString);
    } else if (c == '\'') {
      lexer.string(lexer.pos() + 1, kChar);
    } else {
      lexer.advance();
    }
  }
  return lexer.take_spans();
}

}  // namespace tool
