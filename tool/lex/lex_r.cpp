#include <cctype>
#include <string>

#include "tool/lex/comment_spans.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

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

}  // namespace

// "#" comments. Strings ('...', "...") and backquoted names may span lines and take
// backslash escapes; raw strings r"(...)", R'[...]', r"-{...}-" take none.
std::vector<Span> r_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    const bool word_start = pos == 0 || !is_name_char(text[pos - 1]);
    if (c == '#') {
      pos = lex::line_comment(spans, text, pos + 1);
    } else if ((c == 'r' || c == 'R') && word_start) {
      const std::size_t after = skip_raw_string(text, pos);
      pos = after != pos ? after : pos + 1;
    } else if (c == '"' || c == '\'' || c == '`') {
      pos = read_literal(text, pos + 1, text.substr(pos, 1), false).next;
    } else {
      ++pos;
    }
  }
  return spans;
}

}  // namespace tool
