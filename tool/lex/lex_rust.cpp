#include "tool/lex/forms.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::Form;
using lex::FormKind;

namespace {

// The position after the raw string whose prefix (r, br or cr) starts at `mark`, or `mark`
// when no raw string follows (r#ident is a raw identifier, rust a word). r#"..."# ends at
// the first quote followed by as many '#' as opened it; nothing inside is an escape.
std::size_t raw_string_end(std::string_view text, std::size_t mark) {
  const std::size_t prefix_end = lex::word_or_dollar_end(text, mark);
  const std::string_view prefix = text.substr(mark, prefix_end - mark);
  if (prefix != "r" && prefix != "br" && prefix != "cr") {
    return mark;
  }
  std::size_t quote = prefix_end;
  while (quote < text.size() && text[quote] == '#') {
    ++quote;
  }
  if (quote >= text.size() || text[quote] != '"') {
    return mark;
  }
  const std::size_t hashes = quote - prefix_end;
  std::size_t pos = quote + 1;
  while ((pos = text.find('"', pos)) != std::string_view::npos) {
    std::size_t run = 0;
    ++pos;
    while (run < hashes && pos < text.size() && text[pos] == '#') {
      ++run;
      ++pos;
    }
    if (run == hashes) {
      return pos;
    }
  }
  return text.size();
}

// A "#!" first line is an interpreter line, but "#![" opens an inner attribute.
std::size_t interpreter_line_end(std::string_view text, std::size_t mark) {
  return lex::starts_with_at(text, mark, "#![") ? mark : lex::interpreter_line_end(text, mark);
}

}  // namespace

// "//", "///" and "//!" line comments and nested "/* */" block comments; strings may span
// lines.
std::vector<Span> rust_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = "#!", .kind = FormKind::kSkip, .skip = interpreter_line_end},
      lex::kSlashLineComment,
      {.mark = "/*", .kind = FormKind::kBlockComment, .close = "*/", .nests = true},
      {.mark = "\"", .kind = FormKind::kString, .string = {.close = "\"", .escape = "\\"}},
      {.mark = "'", .kind = FormKind::kSkip, .skip = lex::skip_apostrophe},
      {.mark = "r",
       .kind = FormKind::kSkip,
       .rule = lex::at_identifier_start,
       .skip = raw_string_end},
      {.mark = "br",
       .kind = FormKind::kSkip,
       .rule = lex::at_identifier_start,
       .skip = raw_string_end},
      {.mark = "cr",
       .kind = FormKind::kSkip,
       .rule = lex::at_identifier_start,
       .skip = raw_string_end},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
