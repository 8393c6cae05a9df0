#include "tool/lex/comment_spans.h"
#include "tool/lex/lexing.h"

namespace tool {

using lexing::add_span;

namespace {

// An open fenced code block: its fence character and the length of its opening run.
struct Fence {
  char mark = 0;
  std::size_t length = 0;
};

// The position of the first character after at most three leading spaces, or npos when
// the line is indented further (an indented line cannot open or close a fence).
std::size_t fence_start(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size() && line[pos] == ' ') {
    ++pos;
  }
  return pos <= 3 ? pos : std::string_view::npos;
}

std::size_t run_length(std::string_view line, std::size_t pos, char mark) {
  std::size_t end = pos;
  while (end < line.size() && line[end] == mark) {
    ++end;
  }
  return end - pos;
}

// "```mermaid", "~~~~": three or more backticks or tildes; a backtick fence's info string
// holds no backtick.
bool opens_fence(std::string_view line, Fence& fence) {
  const std::size_t start = fence_start(line);
  if (start == std::string_view::npos || start >= line.size()) {
    return false;
  }
  const char mark = line[start];
  if (mark != '`' && mark != '~') {
    return false;
  }
  const std::size_t length = run_length(line, start, mark);
  if (length < 3 || (mark == '`' && line.find('`', start + length) != std::string_view::npos)) {
    return false;
  }
  fence = {mark, length};
  return true;
}

// A run of the fence's character at least as long as the opening one, and nothing else.
bool closes_fence(std::string_view line, const Fence& fence) {
  const std::size_t start = fence_start(line);
  if (start == std::string_view::npos || start >= line.size()) {
    return false;
  }
  const std::size_t length = run_length(line, start, fence.mark);
  if (length < fence.length) {
    return false;
  }
  return line.find_first_not_of(" \t", start + length) == std::string_view::npos;
}

// Lexes one line of prose [begin, end). Prose and HTML comments count; inline code, a run
// of backticks closed by a run of the same length on the line, does not. Returns whether
// an HTML comment is still open at the line's end.
bool prose_line(std::string_view text, std::size_t begin, std::size_t end, bool in_comment,
                std::vector<Span>& spans) {
  std::size_t pos = begin;
  const std::string_view line = text.substr(0, end);
  while (pos < end) {
    if (in_comment) {
      const auto close = line.find("-->", pos);
      const std::size_t stop = close == std::string_view::npos ? end : close;
      add_span(spans, pos, stop);
      pos = close == std::string_view::npos ? end : close + 3;
      in_comment = close == std::string_view::npos;
      continue;
    }
    std::size_t mark = pos;
    while (mark < end && line[mark] != '`' && line.compare(mark, 4, "<!--") != 0) {
      ++mark;
    }
    add_span(spans, pos, mark);
    if (mark == end) {
      break;
    }
    if (line[mark] == '`') {
      const std::size_t length = run_length(line, mark, '`');
      std::size_t close = mark + length;
      while (close < end && !(line[close] == '`' && run_length(line, close, '`') == length)) {
        close += line[close] == '`' ? run_length(line, close, '`') : 1;
      }
      if (close < end) {
        pos = close + length;
      } else {
        add_span(spans, mark, mark + length);
        pos = mark + length;
      }
    } else {
      in_comment = true;
      pos = mark + 4;
    }
  }
  return in_comment;
}

}  // namespace

std::vector<Span> markdown_spans(std::string_view text) {
  std::vector<Span> spans;
  Fence fence;
  bool in_fence = false;
  bool in_comment = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = lexing::find_line_end(text, pos);
    const std::string_view line = text.substr(pos, end - pos);
    if (in_fence) {
      in_fence = !closes_fence(line, fence);
    } else if (!in_comment && opens_fence(line, fence)) {
      in_fence = true;
    } else {
      in_comment = prose_line(text, pos, end, in_comment, spans);
    }
    pos = lexing::skip_line_end(text, end);
  }
  return spans;
}

}  // namespace tool
