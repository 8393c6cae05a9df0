#include "tool/lex/forms.h"
#include "tool/lex/language.h"

namespace tool {

using lex::Form;
using lex::FormKind;

// Zig has only line comments ("//", "///", "//!") and multi-line strings made of "\\" lines.
std::vector<Span> zig_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      lex::kSlashLineComment,
      // A line of a multi-line string: the rest of the line is text.
      {.mark = "\\\\", .kind = FormKind::kTextToLineEnd},
      lex::one_line_string("\""),
      lex::one_line_string("'"),
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
