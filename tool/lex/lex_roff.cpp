#include "tool/lex/forms.h"
#include "tool/lex/language.h"

namespace tool {

using lex::Form;
using lex::FormKind;

namespace {

// Whether the control character at `pos` (a "." or "'" that starts its line) opens the ".ig"
// request, blanks allowed between them: ". ig" is ".ig", ".igx" is another macro.
bool opens_ignore(std::string_view text, std::size_t pos) {
  if (pos > 0 && text[pos - 1] != '\n' && text[pos - 1] != '\r') {
    return false;
  }
  std::size_t at = pos + 1;
  while (at < text.size() && lex::is_blank(text[at])) {
    ++at;
  }
  if (text.substr(at, 2) != "ig") {
    return false;
  }
  at += 2;
  return at == text.size() || lex::is_blank(text[at]) || text[at] == '\n' || text[at] == '\r';
}

}  // namespace

// Man pages and other roff documents. '\"' starts a comment to the line end, wherever it
// stands (".\"" is a line of nothing but a comment); groff's '\#' does the same. The lines from
// an ".ig" request to the ".." that ends it are ignored by the formatter, and are comments too.
// Any other backslash escapes the byte after it. Tags in the text of the page, which a reader
// sees, do not count.
std::vector<Span> roff_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = "\\\"", .kind = FormKind::kLineComment},
      {.mark = "\\#", .kind = FormKind::kLineComment},
      {.mark = "\\", .kind = FormKind::kSkip, .skip = lex::escape_end},
      {.mark = ".", .kind = FormKind::kBlockComment, .close = "\n..", .rule = opens_ignore},
      {.mark = "'", .kind = FormKind::kBlockComment, .close = "\n..", .rule = opens_ignore},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
