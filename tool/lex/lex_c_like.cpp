#include "tool/lex/forms.h"
#include "tool/lex/language.h"

namespace tool {

using lex::Form;
using lex::FormKind;

// The generic lexer of the c_like family: "//" and "/* */" comments; "..." strings end at
// their line, `...` (JavaScript templates, Go raw strings) span lines. The apostrophe is
// shared: C's char literals ('x', '\n'), JavaScript's strings ('https://x.org/'), Rust's
// lifetimes ('a) and C++'s digit separators (1'000). A quote that closes on its own line is a
// literal, whatever it holds, so that a URL in a string never opens a comment; a lone one is
// an apostrophe. Two lifetimes on one line then read as a literal between them, which hides
// only code.
std::vector<Span> c_like_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      lex::kSlashLineComment,
      lex::kSlashBlockComment,
      lex::one_line_string("\""),
      {.mark = "`", .kind = FormKind::kString, .string = {.close = "`", .escape = "\\"}},
      {.mark = "'", .kind = FormKind::kQuoteIfClosed, .string = {.close = "'", .escape = "\\"}},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
