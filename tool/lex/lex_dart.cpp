#include "tool/lex/forms.h"
#include "tool/lex/language.h"

namespace tool {

using lex::Form;
using lex::FormKind;
using lex::StringForm;

namespace {

// A string opening with `quotes` ("'", "\"", "'''" or "\"\"\""): interpolated with "${}"
// unless raw, one line unless tripled.
constexpr StringForm string_form(std::string_view quotes, bool raw) {
  StringForm form{.close = quotes, .one_line = quotes.size() == 1};
  if (!raw) {
    form.escape = "\\";
    form.holes = {"${"};
  }
  return form;
}

// r'...' is raw when the r is a word of its own.
constexpr Form raw(std::string_view mark) {
  return {.mark = mark,
          .kind = FormKind::kString,
          .string = string_form(mark.substr(1), true),
          .rule = lex::at_word_start};
}

constexpr Form cooked(std::string_view mark) {
  return {.mark = mark, .kind = FormKind::kString, .string = string_form(mark, false)};
}

}  // namespace

std::vector<Span> dart_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      lex::kSlashLineComment,
      {.mark = "/*", .kind = FormKind::kBlockComment, .close = "*/", .nests = true},
      raw("r'''"),
      raw("r\"\"\""),
      raw("r'"),
      raw("r\""),
      cooked("'''"),
      cooked("\"\"\""),
      cooked("'"),
      cooked("\""),
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
