#include "tool/lex/forms.h"
#include "tool/lex/language.h"

namespace tool {

using lex::Form;
using lex::FormKind;

// Only "\*" line comments carry tags. Block comments "(* *)", which nest, hold text that is
// switched off, PlusCal included: a "\*" inside one is part of it, not a comment of its own.
// A "\*" inside a string is text.
std::vector<Span> tla_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = "\\*", .kind = FormKind::kLineComment},
      {.mark = "(*", .kind = FormKind::kSkippedBlock, .close = "*)", .nests = true},
      lex::one_line_string("\""),
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
