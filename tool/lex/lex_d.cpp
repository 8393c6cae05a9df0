#include "tool/lex/forms.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::find_line_end;
using lex::Form;
using lex::FormKind;
using lex::is_word_or_dollar_byte;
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

// The whole text from an "__EOF__" that stands as a word: the source ends there, and what
// follows is not D.
std::size_t rest_after_end_mark(std::string_view text, std::size_t mark) {
  return lex::word_or_dollar_end(text, mark) == mark + 7 ? text.size() : mark;
}

// The position after q"..." whose 'q' is at `mark`.
std::size_t q_string_end(std::string_view text, std::size_t mark) {
  return delimited_string_end(text, mark + 1);
}

// The position after q{...} whose 'q' is at `mark`.
std::size_t q_token_string_end(std::string_view text, std::size_t mark) {
  return token_string_end(text, mark + 1);
}

}  // namespace

// "//" and "/* */" comments and nested "/+ +/" comments; every string form may span lines:
// r"..." and x"..." and `...` know no escapes, q"..." and q{...} are delimited.
std::vector<Span> d_spans(std::string_view text) {
  static constexpr lex::StringForm kRaw{.close = "\""};
  static constexpr Form kForms[] = {
      {.mark = "#!", .kind = FormKind::kSkip, .skip = lex::interpreter_line_end},
      lex::kSlashLineComment,
      lex::kSlashBlockComment,
      {.mark = "/+", .kind = FormKind::kBlockComment, .close = "+/", .nests = true},
      {.mark = "\"", .kind = FormKind::kString, .string = {.close = "\"", .escape = "\\"}},
      {.mark = "`", .kind = FormKind::kString, .string = {.close = "`"}},
      lex::one_line_string("'"),
      {.mark = "r\"", .kind = FormKind::kString, .string = kRaw, .rule = lex::at_identifier_start},
      {.mark = "x\"", .kind = FormKind::kString, .string = kRaw, .rule = lex::at_identifier_start},
      {.mark = "q\"",
       .kind = FormKind::kSkip,
       .rule = lex::at_identifier_start,
       .skip = q_string_end},
      {.mark = "q{",
       .kind = FormKind::kSkip,
       .rule = lex::at_identifier_start,
       .skip = q_token_string_end},
      {.mark = "__EOF__",
       .kind = FormKind::kSkip,
       .rule = lex::at_identifier_start,
       .skip = rest_after_end_mark},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
