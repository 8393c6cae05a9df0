#include <array>

#include "tool/lex/comment_spans.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::read_literal;

namespace {

bool is_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// In shells a '#' starts a comment only at the start of a word: "$#", "${#x}" and "a#b"
// are not comments.
bool starts_comment(std::string_view text, std::size_t hash) {
  if (hash == 0) {
    return true;
  }
  switch (text[hash - 1]) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case ';':
    case '|':
    case '&':
    case '(':
    case ')':
      return true;
    default:
      return false;
  }
}

// The bytes where a comment or a literal may start; the lexer skips the others in a tight
// loop, since most of a file is neither.
constexpr auto kMayStartSomething = [] {
  std::array<bool, 256> table{};
  for (const char c : {'#', '<', '"', '\''}) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}();

}  // namespace

std::vector<Span> hash_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && !kMayStartSomething[static_cast<unsigned char>(text[pos])]) {
      ++pos;
    }
    if (pos == text.size()) {
      break;
    }
    const char c = text[pos];
    const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (c == '#' && starts_comment(text, pos)) {
      pos = lex::line_comment(spans, text, pos + 1);
    } else if (c == '<' && next == '#') {
      // PowerShell's block comment.
      pos = lex::block_comment(spans, text, pos + 2, "#>");
    } else if (c == '"') {
      pos = read_literal(text, pos + 1, "\"", true).next;
    } else if (c == '\'' && (pos == 0 || !is_alphanumeric(text[pos - 1]))) {
      // After a letter it is an apostrophe ("it's" in a YAML value), not a quote.
      pos = read_literal(text, pos + 1, "'", true, 0).next;
    } else {
      ++pos;
    }
  }
  return spans;
}

}  // namespace tool
