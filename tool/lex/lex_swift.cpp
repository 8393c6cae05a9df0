#include "tool/lex/code_lexer.h"
#include "tool/lex/forms.h"
#include "tool/lex/language.h"

namespace tool {

using lex::CodeLexer;
using lex::Form;
using lex::FormKind;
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

// Reads a bare /regex/ at the current position, if one is there.
bool bare_regex(CodeLexer& lexer) {
  const std::size_t end = bare_regex_end(lexer);
  if (end == 0) {
    return false;
  }
  lexer.jump(end);
  return true;
}

// Reads "#...#" strings and #/regex/# after the hashes at the current position, or the
// hashes alone.
bool extended_literal(CodeLexer& lexer) {
  std::size_t hashes = 0;
  while (lexer.at(hashes) == '#') {
    ++hashes;
  }
  const std::size_t opener = lexer.pos() + hashes;
  if (lexer.at(hashes) == '/') {
    lexer.string(opener + 1, StringForm{.close = lex::repeated("/", '#', hashes)});
    return true;
  }
  if (lexer.at(hashes) != '"') {
    lexer.advance(hashes);
    return true;
  }
  const bool multi_line = lexer.text().substr(opener).starts_with(R"(""")");
  lexer.string(opener + (multi_line ? 3 : 1), string_form(hashes, multi_line));
  return true;
}

}  // namespace

// "//" and nested "/* */" comments; strings hold "\( )" holes of code, "#"-delimited strings
// and regular expressions need as many "#" to close.
std::vector<Span> swift_spans(std::string_view text) {
  // Not constexpr: string_form is not, and the rows are made once.
  static const Form kForms[] = {
      lex::kSlashLineComment,
      {.mark = "/*", .kind = FormKind::kBlockComment, .close = "*/", .nests = true},
      {.mark = "#",
       .kind = FormKind::kRead,
       .string = {.hole_open = '(', .hole_close = ')'},
       .read = extended_literal,
       .opens_holes = true},
      {.mark = R"(""")", .kind = FormKind::kString, .string = string_form(0, true)},
      {.mark = "\"", .kind = FormKind::kString, .string = string_form(0, false)},
      {.mark = "`", .kind = FormKind::kString, .string = lex::kBacktickName},
      {.mark = "/", .kind = FormKind::kRead, .read = bare_regex},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
