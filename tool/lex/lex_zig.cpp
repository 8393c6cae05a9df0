#include "tool/lex/forms.h"
#include "tool/lex/language.h"

namespace tool {

using lex::Form;
using lex::FormKind;

// Zig has only line comments ("//", "///", "//!") and multi-line strings made of "\\" lines.
std::vector<Span> zig_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = "//", .kind = FormKind::kLineComment},
      // A line of a multi-line string: the rest of the line is text.
      {.mark = "\\\\", .kind = FormKind::kTextToLineEnd},
      {.mark = "\"",
       .kind = FormKind::kString,
       .string = {.close = "\"", .escape = "\\", .one_line = true}},
      {.mark = "'",
       .kind = FormKind::kString,
       .string = {.close = "'", .escape = "\\", .one_line = true}},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
