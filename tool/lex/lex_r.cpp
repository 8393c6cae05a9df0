#include <cctype>
#include <string>

#include "tool/lex/forms.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::Form;
using lex::FormKind;
using lex::read_literal;

namespace {

bool is_name_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return std::isalnum(byte) != 0 || c == '.' || c == '_' || byte >= 0x80;
}

// The position after a raw string r"(...)" whose prefix letter is at `prefix`, or
// `prefix` when none starts there. Dashes between the quote and the bracket must be
// repeated before the closing quote: r"--(a)" b)--".
std::size_t skip_raw_string(std::string_view text, std::size_t prefix) {
  std::size_t at = prefix + 1;
  if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) {
    return prefix;
  }
  const char quote = text[at++];
  const std::size_t dashes = at;
  while (at < text.size() && text[at] == '-') {
    ++at;
  }
  if (at >= text.size()) {
    return prefix;
  }
  char close_bracket = 0;
  switch (text[at]) {
    case '(':
      close_bracket = ')';
      break;
    case '[':
      close_bracket = ']';
      break;
    case '{':
      close_bracket = '}';
      break;
    default:
      return prefix;
  }
  std::string close(1, close_bracket);
  close.append(text.substr(dashes, at - dashes));
  close.push_back(quote);
  return read_literal(text, at + 1, close, false, '\0').next;
}

// A raw string's prefix letter counts only as a word of its own.
bool at_name_start(std::string_view text, std::size_t pos) {
  return pos == 0 || !is_name_char(text[pos - 1]);
}

constexpr lex::StringForm kQuoted(std::string_view quote) {
  return {.close = quote, .escape = "\\"};
}

}  // namespace

// "#" comments. Strings ('...', "...") and backquoted names may span lines and take
// backslash escapes; raw strings r"(...)", R'[...]', r"-{...}-" take none.
std::vector<Span> r_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = "#", .kind = FormKind::kLineComment},
      {.mark = "r", .kind = FormKind::kSkip, .rule = at_name_start, .skip = skip_raw_string},
      {.mark = "R", .kind = FormKind::kSkip, .rule = at_name_start, .skip = skip_raw_string},
      {.mark = "\"", .kind = FormKind::kString, .string = kQuoted("\"")},
      {.mark = "'", .kind = FormKind::kString, .string = kQuoted("'")},
      {.mark = "`", .kind = FormKind::kString, .string = kQuoted("`")},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
