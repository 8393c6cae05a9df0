#include "tool/lex/forms.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::Form;
using lex::FormKind;
using lex::read_literal;

namespace {

// Where a multi-line string whose body starts at `body` ends. Up to two quotes right before
// the closing delimiter belong to the string: """a""""" holds a"".
lex::Literal read_multi_line(std::string_view text, std::size_t body, char quote) {
  const char delimiter[] = {quote, quote, quote};
  const char escape = quote == '"' ? '\\' : '\0';
  auto literal = read_literal(text, body, std::string_view(delimiter, 3), false, escape);
  for (int extra = 0; extra < 2 && literal.next < text.size() && text[literal.next] == quote;
       ++extra) {
    ++literal.body_end;
    ++literal.next;
  }
  return literal;
}

// Where the multi-line string whose opening quotes are at `mark` ends.
template <char kQuote>
std::size_t multi_line_end(std::string_view text, std::size_t mark) {
  return read_multi_line(text, mark + 3, kQuote).next;
}

}  // namespace

// A '#' anywhere outside a string starts a comment, "a = 1#note" included. Basic strings
// ("...", escapes) and literal strings ('...') end at their line; their triple-quoted forms
// span lines.
std::vector<Span> toml_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = "#", .kind = FormKind::kLineComment},
      {.mark = R"(""")", .kind = FormKind::kSkip, .skip = multi_line_end<'"'>},
      {.mark = "'''", .kind = FormKind::kSkip, .skip = multi_line_end<'\''>},
      lex::one_line_string("\""),
      {.mark = "'", .kind = FormKind::kString, .string = {.close = "'", .one_line = true}},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
