#include "tool/lex/code_lexer.h"
#include "tool/lex/forms.h"
#include "tool/lex/language.h"

namespace tool {

using lex::CodeLexer;
using lex::Form;
using lex::FormKind;
using lex::StringForm;

namespace {

constexpr StringForm kCharLiteral{.close = "'", .escape = "\\", .one_line = true};

// The form of the string whose prefix ("$", "@", "$@", "@$", "$$") ends at the quotes at
// `quotes`; returns where its body starts.
std::size_t string_form(std::string_view text, std::size_t quotes, bool verbatim,
                        std::size_t dollars, StringForm& form) {
  std::size_t count = 0;
  while (quotes + count < text.size() && text[quotes + count] == '"') {
    ++count;
  }
  if (count >= 3) {
    // A raw string closes with as many quotes as opened it; in an interpolated one, a hole
    // opens with as many braces as there were dollars, and fewer braces are text.
    form = StringForm{.close = text.substr(quotes, count)};
    if (dollars > 0) {
      form.holes = {lex::repeated("", '{', dollars)};
      form.extra_hole_closers = dollars - 1;
    }
    return quotes + count;
  }
  form = verbatim ? StringForm{.close = "\"", .literals = {"\"\""}}
                  : StringForm{.close = "\"", .escape = "\\", .one_line = true};
  if (dollars > 0) {
    form.holes = {"{"};
    form.literals[1] = "{{";
  }
  return quotes + 1;
}

// Reads a string literal if one starts here, with its prefix.
bool string_literal(CodeLexer& lexer) {
  const std::string_view text = lexer.text();
  std::size_t pos = lexer.pos();
  bool verbatim = false;
  std::size_t dollars = 0;
  while (pos < text.size() && (text[pos] == '$' || (text[pos] == '@' && !verbatim))) {
    verbatim = verbatim || text[pos] == '@';
    if (text[pos] == '$') {
      ++dollars;
    }
    ++pos;
  }
  if (pos >= text.size() || text[pos] != '"') {
    return false;
  }
  StringForm form;
  const std::size_t body = string_form(text, pos, verbatim, dollars, form);
  lexer.string(body, form);
  return true;
}

}  // namespace

// "//" and "/* */" comments; strings with their prefixes ("$", "@", "$@", "@$", "$$"), whose
// holes of code open with as many braces as there were dollars.
std::vector<Span> csharp_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      lex::kSlashLineComment,
      lex::kSlashBlockComment,
      {.mark = "'", .kind = FormKind::kString, .string = kCharLiteral},
      {.mark = "\"", .kind = FormKind::kRead, .read = string_literal, .opens_holes = true},
      {.mark = "$", .kind = FormKind::kRead, .read = string_literal, .opens_holes = true},
      {.mark = "@", .kind = FormKind::kRead, .read = string_literal, .opens_holes = true},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
