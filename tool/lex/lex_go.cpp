#include "tool/lex/forms.h"
#include "tool/lex/language.h"

namespace tool {

using lex::Form;
using lex::FormKind;

// "//" and "/* */" comments; "..." strings and '...' runes stay on their line, `...` raw
// strings span lines and know no escapes.
std::vector<Span> go_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = "//", .kind = FormKind::kLineComment},
      {.mark = "/*", .kind = FormKind::kBlockComment, .close = "*/"},
      {.mark = "\"",
       .kind = FormKind::kString,
       .string = {.close = "\"", .escape = "\\", .one_line = true}},
      {.mark = "'",
       .kind = FormKind::kString,
       .string = {.close = "'", .escape = "\\", .one_line = true}},
      {.mark = "`", .kind = FormKind::kString, .string = {.close = "`"}},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
