#include "tool/lex/forms.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::Form;
using lex::FormKind;
using lex::read_literal;

namespace {

using lex::is_word_byte;

// Where a long string """...""" whose body starts at `body` ends: at the last three quotes
// of the first run of three or more.
lex::Literal read_long_string(std::string_view text, std::size_t body) {
  const auto close = text.find("\"\"\"", body);
  if (close == std::string_view::npos) {
    return {text.size(), text.size()};
  }
  std::size_t end = close + 3;
  while (end < text.size() && text[end] == '"') {
    ++end;
  }
  return {end - 3, end};
}

// A raw string: no escapes, "" stands for one quote; it ends at its line.
lex::Literal read_raw_string(std::string_view text, std::size_t body) {
  std::size_t pos = body;
  while (pos < text.size() && !lex::is_line_end(text[pos])) {
    if (text[pos] == '"') {
      if (pos + 1 < text.size() && text[pos + 1] == '"') {
        pos += 2;
        continue;
      }
      return {pos, pos + 1};
    }
    ++pos;
  }
  return {pos, pos};
}

std::size_t long_string_end(std::string_view text, std::size_t mark) {
  return read_long_string(text, mark + 3).next;
}

std::size_t raw_string_end(std::string_view text, std::size_t mark) {
  return read_raw_string(text, mark + 1).next;
}

// r"..." and ident"...": a quote right after a name opens a raw string.
bool after_name(std::string_view text, std::size_t quote) {
  return !lex::at_word_start(text, quote);
}

}  // namespace

// "#" and "##" comments and nested "#[ ]#" and "##[ ]##" block comments. Strings "..."
// (escapes), raw strings r"..." and ident"..." ("" for a quote), long strings """...""" and
// character literals 'x' are text. An apostrophe after a number or a name is a type suffix
// (1'i32), not a character literal.
std::vector<Span> nim_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = "##[", .kind = FormKind::kBlockComment, .close = "]##", .nests = true},
      {.mark = "##", .kind = FormKind::kLineComment},
      {.mark = "#[", .kind = FormKind::kBlockComment, .close = "]#", .nests = true},
      {.mark = "#", .kind = FormKind::kLineComment},
      {.mark = R"(""")", .kind = FormKind::kSkip, .skip = long_string_end},
      {.mark = "\"", .kind = FormKind::kSkip, .rule = after_name, .skip = raw_string_end},
      lex::one_line_string("\""),
      {.mark = "'",
       .kind = FormKind::kQuoteIfClosed,
       .string = {.close = "'", .escape = "\\"},
       .rule = lex::at_word_start},
      {.mark = "`", .kind = FormKind::kString, .string = {.close = "`", .one_line = true}},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
