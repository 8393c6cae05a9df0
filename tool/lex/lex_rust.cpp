#include "tool/lex/language.h"
#include "tool/lex/lexing.h"
#include "tool/lex/nested_comment.h"

namespace tool {

using lex::add_span;
using lex::is_word_or_dollar_byte;
using lex::read_literal;
using lex::skip_apostrophe;
using lex::starts_with_at;
using lex::word_or_dollar_end;

namespace {

// The position after the raw string whose prefix (r, br or cr) ends at `prefix_end`, or
// `prefix_end` when no raw string follows (r#ident is a raw identifier). r#"..."# ends at
// the first quote followed by as many '#' as opened it; nothing inside is an escape.
std::size_t raw_string_end(std::string_view text, std::size_t prefix_end) {
  std::size_t quote = prefix_end;
  while (quote < text.size() && text[quote] == '#') {
    ++quote;
  }
  if (quote >= text.size() || text[quote] != '"') {
    return prefix_end;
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
std::size_t skip_interpreter_line(std::string_view text) {
  return starts_with_at(text, 0, "#!") && !starts_with_at(text, 0, "#![")
             ? lex::skip_interpreter_line(text)
             : 0;
}

}  // namespace

// "//", "///" and "//!" line comments and nested "/* */" block comments; strings may span
// lines.
std::vector<Span> rust_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = skip_interpreter_line(text);
  while (pos < text.size()) {
    const char c = text[pos];
    const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (c == '/' && next == '/') {
      pos = lex::line_comment(spans, text, pos + 2);
    } else if (c == '/' && next == '*') {
      const auto comment = lex::read_nested_comment(text, pos + 2, "/*", "*/");
      add_span(spans, pos + 2, comment.body_end);
      pos = comment.next;
    } else if (c == '"') {
      pos = read_literal(text, pos + 1, "\"", false).next;
    } else if (c == '\'') {
      pos = skip_apostrophe(text, pos);
    } else if (is_word_or_dollar_byte(c)) {
      const std::size_t end = word_or_dollar_end(text, pos);
      const std::string_view word = text.substr(pos, end - pos);
      pos = word == "r" || word == "br" || word == "cr" ? raw_string_end(text, end) : end;
    } else {
      ++pos;
    }
  }
  return spans;
}

}  // namespace tool
