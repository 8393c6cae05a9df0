#include "tool/lex/forms.h"
#include "tool/lex/language.h"

namespace tool {

using lex::Form;
using lex::FormKind;

// "//" and "/* */" comments; "..." strings and '...' runes stay on their line, `...` raw
// strings span lines and know no escapes.
std::vector<Span> go_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      lex::kSlashLineComment,
      lex::kSlashBlockComment,
      lex::one_line_string("\""),
      lex::one_line_string("'"),
      {.mark = "`", .kind = FormKind::kString, .string = {.close = "`"}},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
