#include "tool/lex/forms.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::Form;
using lex::FormKind;

namespace {

bool is_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// In shells a '#' starts a comment only at the start of a word: "$#", "${#x}" and "a#b"
// are not comments.
bool starts_comment(std::string_view text, std::size_t hash) {
  return hash == 0 || lex::is_blank_or_command_operator(text[hash - 1]);
}

// After a letter or digit a quote is an apostrophe ("it's" in a YAML value), not a quote.
bool not_after_alphanumeric(std::string_view text, std::size_t quote) {
  return quote == 0 || !is_alphanumeric(text[quote - 1]);
}

}  // namespace

std::vector<Span> hash_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = "#", .kind = FormKind::kLineComment, .rule = starts_comment},
      // PowerShell's block comment.
      {.mark = "<#", .kind = FormKind::kBlockComment, .close = "#>"},
      lex::one_line_string("\""),
      {.mark = "'",
       .kind = FormKind::kString,
       .string = {.close = "'", .one_line = true},
       .rule = not_after_alphanumeric},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
