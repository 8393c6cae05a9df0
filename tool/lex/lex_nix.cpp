#include "tool/lex/code_lexer.h"
#include "tool/lex/forms.h"
#include "tool/lex/language.h"

namespace tool {

using lex::Form;
using lex::FormKind;
using lex::StringForm;

namespace {

// "$$" keeps the next "{" from opening a hole.
constexpr StringForm kString{.close = "\"", .escape = "\\", .holes = {"${"}, .literals = {"$$"}};
// ''indented'': "'''" is two quotes, "''$" a dollar, "''\" escapes the next byte.
constexpr StringForm kIndented{
    .close = "''", .escape = "''\\", .holes = {"${"}, .literals = {"'''", "''$", "$$"}};

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_scheme_char(char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool is_uri_char(char c) {
  if (is_scheme_char(c) || c == '_') {
    return true;
  }
  switch (c) {
    case '%':
    case '/':
    case '?':
    case ':':
    case '@':
    case '&':
    case '=':
    case '$':
    case ',':
    case '!':
    case '~':
    case '*':
    case '\'':
      return true;
    default:
      return false;
  }
}

// Identifiers hold "'" and "-": "x''" is a name, not a string.
bool is_name_char(char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '\'' || c == '-';
}

// A Skipper for an unquoted URI ("https://x/*", "a:b"), found at its ':': where it ends, so
// that its "/*" and "''" start nothing. The scheme before the ':' is a word that starts at a
// letter after neither a name nor a scheme byte; else `mark` (no URI opens there).
std::size_t uri_end(std::string_view text, std::size_t mark) {
  std::size_t scheme = mark;
  while (scheme > 0 && is_scheme_char(text[scheme - 1])) {
    --scheme;
  }
  const bool starts_word =
      scheme < mark && is_letter(text[scheme]) && (scheme == 0 || !is_name_char(text[scheme - 1]));
  if (!starts_word || mark + 1 >= text.size() || !is_uri_char(text[mark + 1])) {
    return mark;
  }
  std::size_t end = mark + 1;
  while (end < text.size() && is_uri_char(text[end])) {
    ++end;
  }
  return end;
}

// An OpenRule: "''" after a name byte ends the name ("x''"), it opens no string.
bool after_non_name(std::string_view text, std::size_t pos) {
  return pos == 0 || !is_name_char(text[pos - 1]);
}

}  // namespace

// "#" starts a comment wherever it stands outside a string; "/*" wherever a token may start,
// which is anywhere but inside a string or an unquoted URI (paths hold no "*").
std::vector<Span> nix_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = "#", .kind = FormKind::kLineComment},
      lex::kSlashBlockComment,
      {.mark = "\"", .kind = FormKind::kString, .string = kString},
      {.mark = "''", .kind = FormKind::kString, .string = kIndented, .rule = after_non_name},
      {.mark = ":", .kind = FormKind::kSkip, .skip = uri_end},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
