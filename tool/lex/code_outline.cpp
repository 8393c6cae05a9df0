#include "tool/lex/code_outline.h"

#include <algorithm>

#include "tool/lex/comment_spans.h"
#include "tool/lex/lexing.h"

namespace tool {

namespace {

// How far a statement's head may run, a wrapped signature included, before the brace or the
// colon that opens its block: past it, the statement opens none.
constexpr std::size_t kHeadLines = 20;

// What stays of a comment's line once its body is blanked: the marks that open and close it.
bool is_comment_mark(char c) {
  return c == '/' || c == '*' || c == '#' || c == '-' || c == '!' || c == ';' || c == '%' ||
         c == '<' || c == '>' || c == '=';
}

bool opens_bracket(char c) {
  return c == '(' || c == '[' || c == '{';
}

bool closes_bracket(char c) {
  return c == ')' || c == ']' || c == '}';
}

}  // namespace

CodeOutline::CodeOutline(Language language, std::string_view text)
    : code_(text), indented_(language_row(language).family == Family::kPython) {
  for (const Span& span : comment_spans(language, text)) {
    for (std::size_t at = span.begin; at < span.end; ++at) {
      if (!lex::is_line_end(code_[at])) {
        code_[at] = ' ';
      }
    }
  }
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = lex::find_line_end(text, begin);
    lines_.push_back({begin, end, LineKind::kBlank, 0});
    begin = lex::skip_line_end(text, end);
  }
  std::size_t open_decoration = 0;
  for (Line& line : lines_) {
    std::size_t first = line.begin;
    for (; first < line.end && lex::is_space(code_[first]); ++first) {
      line.indent += code_[first] == '\t' ? 8 - line.indent % 8 : 1;
    }
    const std::string_view code(code_.data() + first, line.end - first);
    const std::string_view original = text.substr(line.begin, line.end - line.begin);
    const bool marks_only = std::all_of(
        code.begin(), code.end(), [](char c) { return lex::is_space(c) || is_comment_mark(c); });
    if (open_decoration > 0 || code.starts_with('@') || code.starts_with("#[") ||
        code.starts_with("#![") ||
        (code.starts_with('[') && code.find_last_not_of(" \t") != 0 &&
         code[code.find_last_not_of(" \t")] == ']')) {
      line.kind = LineKind::kDecoration;
      for (std::size_t at = first; at < line.end; ++at) {
        if (code_[at] == '"' || code_[at] == '\'') {
          at = skip_literal(at) - 1;
        } else if (opens_bracket(code_[at])) {
          ++open_decoration;
        } else if (closes_bracket(code_[at]) && open_decoration > 0) {
          --open_decoration;
        }
      }
    } else if (marks_only && original.find_first_not_of(" \t\f\v") != std::string_view::npos) {
      line.kind = LineKind::kComment;
    } else if (!marks_only) {
      line.kind = LineKind::kCode;
    }
  }
}

LineKind CodeOutline::kind(std::size_t line) const {
  return line >= 1 && line <= lines_.size() ? lines_[line - 1].kind : LineKind::kBlank;
}

std::string_view CodeOutline::code_line(std::size_t line) const {
  if (line < 1 || line > lines_.size()) {
    return {};
  }
  const Line& l = lines_[line - 1];
  return std::string_view(code_).substr(l.begin, l.end - l.begin);
}

std::optional<Block> CodeOutline::block_at(std::size_t line) const {
  if (line < 1 || line > lines_.size()) {
    return std::nullopt;
  }
  auto block = indented_ ? indented_block(line) : brace_block(line);
  if (block) {
    block->first = line;
  }
  return block;
}

std::size_t CodeOutline::line_of(std::size_t offset) const {
  const auto after = std::upper_bound(lines_.begin(), lines_.end(), offset,
                                      [](std::size_t at, const Line& l) { return at < l.begin; });
  return static_cast<std::size_t>(after - lines_.begin());
}

// A literal on one line: a string, or a character literal of a brace language ("'{'"), whose
// apostrophe may else be a digit separator or a lifetime.
std::size_t CodeOutline::skip_literal(std::size_t at) const {
  const char quote = code_[at];
  if (quote == '\'' && !indented_) {
    if (at + 2 < code_.size() && code_[at + 2] == '\'') {
      return at + 3;
    }
    if (at + 3 < code_.size() && code_[at + 1] == '\\' && code_[at + 3] == '\'') {
      return at + 4;
    }
    return at + 1;
  }
  std::size_t end = at + 1;
  while (end < code_.size() && code_[end] != quote && !lex::is_line_end(code_[end])) {
    end += code_[end] == '\\' ? 2U : 1U;
  }
  return std::min(end + 1, code_.size());
}

// "TEST(A, B) {" or "TEST(A, B)" with "{" first on a later line: the block is the braces
// that open at the statement's own level. A ";" or a "}" there first, or a line that goes on
// with anything but "{", ends a statement that opens none.
std::optional<Block> CodeOutline::brace_block(std::size_t line) const {
  while (line < lines_.size() && lines_[line - 1].kind == LineKind::kDecoration) {
    ++line;
  }
  std::size_t depth = 0;
  std::size_t at = lines_[line - 1].begin;
  const std::size_t head_end = line + kHeadLines;
  while (at < code_.size()) {
    const char c = code_[at];
    if (lex::is_line_end(c) && line_of(at) >= head_end) {
      return std::nullopt;
    }
    if (lex::is_line_end(c) && depth == 0) {
      std::size_t next = line_of(at) + 1;
      while (next <= lines_.size() && (lines_[next - 1].kind == LineKind::kBlank ||
                                       lines_[next - 1].kind == LineKind::kComment)) {
        ++next;
      }
      if (next > lines_.size() || next > head_end) {
        return std::nullopt;
      }
      const Line& following = lines_[next - 1];
      at = code_.find_first_not_of(" \t\f\v", following.begin);
      if (at >= following.end || code_[at] != '{') {
        return std::nullopt;
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      at = skip_literal(at);
      continue;
    }
    if ((c == ';' || c == '}') && depth == 0) {
      return std::nullopt;
    }
    if (c == '{' && depth == 0) {
      break;
    }
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if ((c == ')' || c == ']' || c == '}') && depth > 0) {
      --depth;
    }
    ++at;
  }
  if (at >= code_.size()) {
    return std::nullopt;
  }
  std::size_t open = 0;
  for (; at < code_.size(); ++at) {
    const char c = code_[at];
    if (c == '"' || c == '\'') {
      at = skip_literal(at) - 1;
    } else if (c == '{') {
      ++open;
    } else if (c == '}' && --open == 0) {
      const std::size_t last = line_of(at);
      return Block{line, last, last};
    }
  }
  return Block{line, lines_.size(), lines_.size()};
}

// "def test_x():" or "class TestX(Base):": the block is the lines indented deeper than the
// statement, up to the first statement that is not; comments indented as the body after its
// last statement are its trailing lines.
std::optional<Block> CodeOutline::indented_block(std::size_t line) const {
  while (line < lines_.size() && lines_[line - 1].kind == LineKind::kDecoration) {
    ++line;
  }
  const std::size_t indent = lines_[line - 1].indent;
  std::size_t depth = 0;
  std::size_t at = lines_[line - 1].begin;
  for (; at < code_.size(); ++at) {
    const char c = code_[at];
    if (lex::is_line_end(c) && (depth == 0 || line_of(at) >= line + kHeadLines)) {
      return std::nullopt;
    }
    if (c == '"' || c == '\'') {
      at = skip_literal(at) - 1;
    } else if (opens_bracket(c)) {
      ++depth;
    } else if (closes_bracket(c) && depth > 0) {
      --depth;
    } else if (c == ':' && depth == 0) {
      break;
    }
  }
  if (at >= code_.size()) {
    return std::nullopt;
  }
  const std::size_t head = line_of(at);
  const std::size_t rest = code_.find_first_not_of(" \t\f\v", at + 1);
  if (rest < lines_[head - 1].end && code_[rest] != '#') {
    return Block{line, head, head};
  }
  Block block{line, head, head};
  bool trailing_open = true;
  for (std::size_t next = head + 1; next <= lines_.size(); ++next) {
    const Line& l = lines_[next - 1];
    if (l.kind == LineKind::kBlank) {
      continue;
    }
    if (l.kind == LineKind::kComment) {
      if (l.indent > indent && trailing_open) {
        block.trailing_last = next;
      } else {
        trailing_open = false;
      }
      continue;
    }
    if (l.indent <= indent) {
      break;
    }
    block.last = block.trailing_last = next;
    trailing_open = true;
  }
  return block;
}

}  // namespace tool
