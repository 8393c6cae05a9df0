#include <string>

#include "tool/lex/comment_spans.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::add_span;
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

}  // namespace

// "#" line comments and bracket comments "#[[ ]]", "#[==[ ]==]". Quoted arguments "..."
// (escapes) and bracket arguments "[[ ]]", "[=[ ]=]" are text and may span lines.
std::vector<Span> cmake_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '#') {
      const std::string close = bracket_close(text, pos + 1);
      if (!close.empty()) {
        const std::size_t body = pos + close.size() + 1;
        const auto comment = read_literal(text, body, close, false, '\0');
        add_span(spans, body, comment.body_end);
        pos = comment.next;
      } else {
        pos = lex::line_comment(spans, text, pos + 1);
      }
    } else if (c == '[') {
      const std::string close = bracket_close(text, pos);
      pos =
          close.empty() ? pos + 1 : read_literal(text, pos + close.size(), close, false, '\0').next;
    } else if (c == '"') {
      pos = read_literal(text, pos + 1, "\"", false).next;
    } else if (c == '\\') {
      pos += 2;
    } else {
      ++pos;
    }
  }
  return spans;
}

}  // namespace tool
