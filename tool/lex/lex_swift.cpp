#include "tool/lex/code_lexer.h"
#include "tool/lex/language.h"

namespace tool {

using lex::CodeLexer;
using lex::StringForm;

namespace {

// A string with `hashes` extended delimiters ("#\"..\"#"): its escapes and holes need as
// many "#" after the backslash ("\\#(x)"), and its close as many after the quotes.
StringForm string_form(std::size_t hashes, bool multi_line) {
  return StringForm{.close = lex::repeated(multi_line ? R"(""")" : "\"", '#', hashes),
                    .escape = lex::repeated("\\", '#', hashes),
                    .hole_after_escape = '(',
                    .hole_open = '(',
                    .hole_close = ')',
                    .one_line = !multi_line};
}

// The end of a bare /regex/ at the current position, or 0. Read conservatively: only where an
// operand may start, when neither a blank nor ")" follows the slash ("reduce(0, /)"), and
// only when it closes on its line.
std::size_t bare_regex_end(const CodeLexer& lexer) {
  const char previous = lexer.previous_visible();
  const char first = lexer.at(1);
  if (lex::is_word_byte(previous) || previous == ')' || previous == ']' || previous == '}' ||
      previous == '"' || previous == '\\' || lex::is_blank(first) || first == ')' ||
      lex::is_line_end(first) || first == '\0') {
    return 0;
  }
  const std::string_view text = lexer.text();
  for (std::size_t pos = lexer.pos() + 1; pos < text.size() && !lex::is_line_end(text[pos]);
       ++pos) {
    if (text[pos] == '\\' && pos + 1 < text.size() && !lex::is_line_end(text[pos + 1])) {
      ++pos;
    } else if (text[pos] == '/') {
      return pos + 1;
    }
  }
  return 0;
}

// Reads "#...#" strings and #/regex/# after the hashes at the current position.
void extended_literal(CodeLexer& lexer) {
  std::size_t hashes = 0;
  while (lexer.at(hashes) == '#') {
    ++hashes;
  }
  const std::size_t opener = lexer.pos() + hashes;
  if (lexer.at(hashes) == '/') {
    lexer.string(opener + 1, StringForm{.close = lex::repeated("/", '#', hashes)});
    return;
  }
  if (lexer.at(hashes) != '"') {
    lexer.advance(hashes);
    return;
  }
  const bool multi_line = lexer.text().substr(opener).starts_with(R"(""")");
  lexer.string(opener + (multi_line ? 3 : 1), string_form(hashes, multi_line));
}

}  // namespace

std::vector<Span> swift_spans(std::string_view text) {
  CodeLexer lexer(text);
  while (!lexer.done()) {
    if (lexer.end_of_hole()) {
      continue;
    }
    const char c = lexer.at();
    if (c == '/' && lexer.at(1) == '/') {
      lexer.line_comment(lexer.pos() + 2);
    } else if (c == '/' && lexer.at(1) == '*') {
      lexer.block_comment(lexer.pos() + 2, "*/", "/*");
    } else if (c == '#') {
      extended_literal(lexer);
    } else if (lexer.looking_at(R"(""")")) {
      lexer.string(lexer.pos() + 3, string_form(0, true));
    } else if (c == '"') {
      lexer.string(lexer.pos() + 1, string_form(0, false));
    } else if (c == '`') {
      lexer.string(lexer.pos() + 1, lex::kBacktickName);
    } else if (c == '/') {
      const std::size_t end = bare_regex_end(lexer);
      lexer.jump(end != 0 ? end : lexer.pos() + 1);
    } else {
      lexer.advance();
    }
  }
  return lexer.take_spans();
}

}  // namespace tool
