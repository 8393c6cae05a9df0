#include <algorithm>
#include <string>

#include "tool/lex/comment_spans.h"
#include "tool/lex/forms.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::Form;
using lex::FormKind;
using lex::read_literal;

namespace {

// The closing mark of a bracket "[[", "[=[", "[==[" ... opening at `pos` ("]]", "]=]", ...),
// or an empty string when none opens there.
std::string bracket_close(std::string_view text, std::size_t pos) {
  if (pos >= text.size() || text[pos] != '[') {
    return {};
  }
  std::size_t at = pos + 1;
  while (at < text.size() && text[at] == '=') {
    ++at;
  }
  if (at >= text.size() || text[at] != '[') {
    return {};
  }
  std::string close = "]";
  close.append(at - pos - 1, '=');
  close.push_back(']');
  return close;
}

// A bracket comment "#[[ ]]", "#[==[ ]==]" from the "#" at the lexer's position.
bool bracket_comment(lex::CodeLexer& lexer) {
  const std::string_view text = lexer.text();
  const std::string close = bracket_close(text, lexer.pos() + 1);
  if (close.empty()) {
    return false;
  }
  const std::size_t body = lexer.pos() + close.size() + 1;
  const auto comment = read_literal(text, body, close, false, '\0');
  lexer.comment(body, comment.body_end, comment.next);
  return true;
}

// The position after the bracket argument opening at `open`, or `open` when none does.
std::size_t bracket_argument_end(std::string_view text, std::size_t open) {
  const std::string close = bracket_close(text, open);
  return close.empty() ? open : read_literal(text, open + close.size(), close, false, '\0').next;
}

}  // namespace

// "#" line comments and bracket comments "#[[ ]]", "#[==[ ]==]". Quoted arguments "..."
// (escapes) and bracket arguments "[[ ]]", "[=[ ]=]" are text and may span lines.
std::vector<Span> cmake_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = "#[", .kind = FormKind::kRead, .read = bracket_comment},
      {.mark = "#", .kind = FormKind::kLineComment},
      {.mark = "[", .kind = FormKind::kSkip, .skip = bracket_argument_end},
      {.mark = "\"", .kind = FormKind::kString, .string = {.close = "\"", .escape = "\\"}},
      {.mark = "\\", .kind = FormKind::kSkip, .skip = lex::escape_end},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
