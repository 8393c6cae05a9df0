/*
 * Finds where words, bracketed literals and heredoc bodies end, and returns positions to go on
 * from. end_line takes the heredocs its caller gathered on a line and tests the lines after it
 * with closes. While heredocs are pending, a line end has to be passed through end_line, or their
 * bodies would be lexed as code.
 */
#include "tool/lex/script_lexing.h"

namespace tool::lex {

lex::Literal read_delimited(std::string_view text, std::size_t body, char open, char close,
                            char escape) {
  std::size_t depth = 0;
  std::size_t pos = body;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == escape) {
      pos += 2;
    } else if (c == close) {
      // Only inner pairs are counted, so a close at depth 0 is the literal's own.
      if (depth == 0) {
        return {pos, pos + 1};
      }
      --depth;
      ++pos;
    } else {
      if (c == open && open != close) {
        ++depth;
      }
      ++pos;
    }
  }
  return {text.size(), text.size()};
}

std::size_t ascii_word_end(std::string_view text, std::size_t pos) {
  if (pos >= text.size() || !is_ascii_word_start(text[pos])) {
    return pos;
  }
  while (pos < text.size() && is_ascii_word_char(text[pos])) {
    ++pos;
  }
  return pos;
}

bool is_whole_word(std::string_view text, std::size_t begin, std::size_t end) {
  return (begin == 0 || !is_ascii_word_char(text[begin - 1])) &&
         (end >= text.size() || !is_ascii_word_char(text[end]));
}

namespace {

bool closes(std::string_view line, const Heredoc& heredoc) {
  std::size_t start = 0;
  while (start < line.size() &&
         ((heredoc.indent == Heredoc::Indent::kTabs && line[start] == '\t') ||
          (heredoc.indent == Heredoc::Indent::kBlanks && is_blank(line[start])))) {
    ++start;
  }
  // The rest must equal the word exactly: a trailing blank keeps the body open.
  return line.substr(start) == heredoc.word;
}

}  // namespace

std::size_t end_line(std::string_view text, std::size_t line_end, std::vector<Heredoc>& pending) {
  std::size_t line = skip_line_end(text, line_end);
  // `line` carries over, so a second body starts right after the first one's closing line.
  for (const auto& heredoc : pending) {
    while (line < text.size()) {
      const std::size_t end = find_line_end(text, line);
      const bool closed = closes(text.substr(line, end - line), heredoc);
      line = skip_line_end(text, end);
      if (closed) {
        break;
      }
    }
  }
  pending.clear();
  return line;
}

}  // namespace tool::lex
