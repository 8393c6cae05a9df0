#include "tool/lex/language.h"
#include "tool/lex/lexing.h"
#include "tool/lex/nested_comment.h"

namespace tool {

using lex::add_span;
using lex::find_line_end;
using lex::is_word_or_dollar_byte;
using lex::Literal;
using lex::read_literal;
using lex::skip_line_end;
using lex::starts_with_at;
using lex::word_or_dollar_end;

namespace {

// The position after a bracket-delimited string such as q"(a (b) c)"; its brackets nest.
std::size_t bracketed_string_end(std::string_view text, std::size_t body, char open) {
  const char close = lex::closing_delimiter(open);
  std::size_t depth = 1;
  for (std::size_t pos = body; pos < text.size(); ++pos) {
    if (text[pos] == open) {
      ++depth;
    } else if (text[pos] == close && depth > 1) {
      --depth;
    } else if (text[pos] == close && pos + 1 < text.size() && text[pos + 1] == '"') {
      return pos + 2;
    }
  }
  return text.size();
}

// The position after a heredoc-like string q"EOS ... EOS" whose name starts at `name`: it
// ends at a line that starts with the name and a quote.
std::size_t named_string_end(std::string_view text, std::size_t name) {
  const std::size_t name_end = word_or_dollar_end(text, name);
  const std::string_view delimiter = text.substr(name, name_end - name);
  std::size_t line = skip_line_end(text, find_line_end(text, name_end));
  while (line < text.size()) {
    if (starts_with_at(text, line, delimiter) && line + delimiter.size() < text.size() &&
        text[line + delimiter.size()] == '"') {
      return line + delimiter.size() + 1;
    }
    line = skip_line_end(text, find_line_end(text, line));
  }
  return text.size();
}

// The position after the delimited string q"..." whose opening quote is at `quote`.
std::size_t delimited_string_end(std::string_view text, std::size_t quote) {
  const std::size_t body = quote + 1;
  if (body >= text.size()) {
    return text.size();
  }
  const char delimiter = text[body];
  if (lex::closing_delimiter(delimiter) != delimiter) {
    return bracketed_string_end(text, body + 1, delimiter);
  }
  if (is_word_or_dollar_byte(delimiter)) {
    return named_string_end(text, body);
  }
  const char close[] = {delimiter, '"'};
  return read_literal(text, body + 1, std::string_view(close, 2), false, 0).next;
}

// The position after the token string q{ ... }, read as a string whose braces nest.
std::size_t token_string_end(std::string_view text, std::size_t brace) {
  std::size_t depth = 0;
  for (std::size_t pos = brace; pos < text.size(); ++pos) {
    if (text[pos] == '{') {
      ++depth;
    } else if (text[pos] == '}' && --depth == 0) {
      return pos + 1;
    }
  }
  return text.size();
}

// The position after the string, if any, that the prefix word ending at `end` opens: r"..."
// and x"..." know no escapes, q"..." and q{...} are delimited.
std::size_t prefixed_string_end(std::string_view text, std::string_view word, std::size_t end) {
  const char next = end < text.size() ? text[end] : '\0';
  if (next == '"' && (word == "r" || word == "x")) {
    return read_literal(text, end + 1, "\"", false, 0).next;
  }
  if (next == '"' && word == "q") {
    return delimited_string_end(text, end);
  }
  if (next == '{' && word == "q") {
    return token_string_end(text, end);
  }
  return end;
}

}  // namespace

// "//" and "/* */" comments and nested "/+ +/" comments; every string form may span lines.
std::vector<Span> d_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = lex::skip_interpreter_line(text);
  while (pos < text.size()) {
    const char c = text[pos];
    const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (c == '/' && next == '/') {
      pos = lex::line_comment(spans, text, pos + 2);
    } else if (c == '/' && (next == '*' || next == '+')) {
      const Literal comment = next == '*' ? read_literal(text, pos + 2, "*/", false, 0)
                                          : lex::read_nested_comment(text, pos + 2, "/+", "+/");
      add_span(spans, pos + 2, comment.body_end);
      pos = comment.next;
    } else if (c == '"') {
      pos = read_literal(text, pos + 1, "\"", false).next;
    } else if (c == '`') {
      pos = read_literal(text, pos + 1, "`", false, 0).next;
    } else if (c == '\'') {
      pos = read_literal(text, pos + 1, "'", true).next;
    } else if (is_word_or_dollar_byte(c)) {
      const std::size_t end = word_or_dollar_end(text, pos);
      const std::string_view word = text.substr(pos, end - pos);
      if (word == "__EOF__") {
        // The source ends here; what follows is not D.
        break;
      }
      pos = prefixed_string_end(text, word, end);
    } else {
      ++pos;
    }
  }
  return spans;
}

}  // namespace tool
