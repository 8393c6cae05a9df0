#include <algorithm>
#include <unordered_map>

#include "tool/lex/comment_spans.h"
#include "tool/lex/cursor.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::add_span;
using lex::find_line_end;
using lex::skip_line_end;

namespace {

// An open fenced code block: its fence character and the length of its opening run.
struct Fence {
  char mark = 0;
  std::size_t length = 0;
};

std::size_t run_length(std::string_view text, std::size_t pos, char mark) {
  std::size_t end = pos;
  while (end < text.size() && text[end] == mark) {
    ++end;
  }
  return end - pos;
}

// The indentation of a line in columns (a tab advances to the next multiple of four) and
// where its text starts.
struct Indent {
  std::size_t columns = 0;
  std::size_t text = 0;
};

Indent indent_of(std::string_view line) {
  Indent indent;
  while (indent.text < line.size() && (line[indent.text] == ' ' || line[indent.text] == '\t')) {
    indent.columns = line[indent.text] == '\t' ? (indent.columns / 4 + 1) * 4 : indent.columns + 1;
    ++indent.text;
  }
  return indent;
}

bool is_blank_line(std::string_view line) {
  return indent_of(line).text == line.size();
}

// The line without its first `columns` columns of indentation: what a block inside a list
// item whose text starts at that column sees.
std::string_view without_indent(std::string_view line, std::size_t columns) {
  std::size_t at = 0;
  std::size_t column = 0;
  while (at < line.size() && column < columns && (line[at] == ' ' || line[at] == '\t')) {
    column = line[at] == '\t' ? (column / 4 + 1) * 4 : column + 1;
    ++at;
  }
  return line.substr(at);
}

// "```mermaid", "~~~~": three or more backticks or tildes after at most three spaces; a
// backtick fence's info string holds no backtick.
bool opens_fence(std::string_view line, Fence& fence) {
  const Indent indent = indent_of(line);
  if (indent.columns > 3 || indent.text >= line.size()) {
    return false;
  }
  const char mark = line[indent.text];
  if (mark != '`' && mark != '~') {
    return false;
  }
  const std::size_t length = run_length(line, indent.text, mark);
  if (length < 3 ||
      (mark == '`' && line.find('`', indent.text + length) != std::string_view::npos)) {
    return false;
  }
  fence = {mark, length};
  return true;
}

// A run of the fence's character at least as long as the opening one, and nothing else.
bool closes_fence(std::string_view line, const Fence& fence) {
  const Indent indent = indent_of(line);
  if (indent.columns > 3 || indent.text >= line.size()) {
    return false;
  }
  const std::size_t length = run_length(line, indent.text, fence.mark);
  return length >= fence.length &&
         line.find_first_not_of(" \t", indent.text + length) == std::string_view::npos;
}

bool is_heading(std::string_view line) {
  const Indent indent = indent_of(line);
  if (indent.columns > 3 || indent.text >= line.size() || line[indent.text] != '#') {
    return false;
  }
  const std::size_t hashes = run_length(line, indent.text, '#');
  const std::size_t after = indent.text + hashes;
  return hashes <= 6 && (after == line.size() || line[after] == ' ' || line[after] == '\t');
}

// The column where a list item's text starts ("- x", "12. x"), or 0 when the line opens none.
std::size_t list_item_content(std::string_view line) {
  const Indent indent = indent_of(line);
  std::size_t at = indent.text;
  if (indent.columns > 3 || at >= line.size()) {
    return 0;
  }
  if (line[at] == '-' || line[at] == '*' || line[at] == '+') {
    ++at;
  } else {
    const std::size_t digits = at;
    while (at < line.size() && at - digits < 9 && line[at] >= '0' && line[at] <= '9') {
      ++at;
    }
    if (at == digits || at >= line.size() || (line[at] != '.' && line[at] != ')')) {
      return 0;
    }
    ++at;
  }
  if (at < line.size() && line[at] != ' ' && line[at] != '\t') {
    return 0;
  }
  const std::size_t marker = indent.columns + (at - indent.text);
  const Indent gap = indent_of(line.substr(at));
  return marker + (gap.columns >= 1 && gap.columns <= 4 ? gap.columns : 1);
}

// A line without the block quote markers before it ("> > text"), at most `limit` of them,
// and how many there were.
struct Line {
  std::string_view whole;
  std::string_view content;
  std::size_t quotes = 0;
};

Line split_quotes(std::string_view whole, std::size_t limit = std::string_view::npos) {
  Line line{whole, whole, 0};
  while (line.quotes < limit) {
    const Indent indent = indent_of(line.content);
    if (indent.columns > 3 || indent.text >= line.content.size() ||
        line.content[indent.text] != '>') {
      return line;
    }
    std::size_t after = indent.text + 1;
    after +=
        after < line.content.size() && line.content[after] == ' ' ? std::size_t{1} : std::size_t{0};
    line.content.remove_prefix(after);
    ++line.quotes;
  }
  return line;
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A run of backticks in a paragraph, and where the next run of the same length starts
// (kNone without one): the run that closes the code span it opens.
struct BacktickRun {
  std::size_t start;
  std::size_t partner;
};

// The backtick runs of `text` from `begin` on, in order. One pass from the end keeps it
// linear.
std::vector<BacktickRun> backtick_runs(std::string_view text, std::size_t begin) {
  std::vector<BacktickRun> runs;
  std::vector<std::size_t> lengths;
  for (std::size_t pos = begin; pos < text.size();) {
    if (text[pos] == '`') {
      const std::size_t length = run_length(text, pos, '`');
      runs.push_back({pos, kNone});
      lengths.push_back(length);
      pos += length;
    } else {
      ++pos;
    }
  }
  std::unordered_map<std::size_t, std::size_t> next_of_length;
  for (std::size_t i = runs.size(); i-- > 0;) {
    const auto found = next_of_length.find(lengths[i]);
    if (found != next_of_length.end()) {
      runs[i].partner = found->second;
    }
    next_of_length[lengths[i]] = runs[i].start;
  }
  return runs;
}

class MarkdownLexer : public lex::Cursor<MarkdownLexer> {
 public:
  explicit MarkdownLexer(std::string_view text) : Cursor(text) {}

 private:
  friend Cursor;

  // Reads one block that starts at pos_; a paragraph takes its continuation lines
  // with it, so every line seen here starts a block.
  void step() {
    const Line whole_line = current_line();
    if (is_blank_line(whole_line.content)) {
      next_line();
      return;
    }
    if (whole_line.quotes != quotes_) {
      // Lists are followed within one block quote level only.
      items_.clear();
      quotes_ = whole_line.quotes;
    }
    const std::size_t columns = indent_of(whole_line.content).columns;
    // A block less indented than an item's text is outside the item.
    while (!items_.empty() && items_.back() > columns) {
      items_.pop_back();
    }
    const std::size_t base = items_.empty() ? 0 : items_.back();
    const std::string_view line = without_indent(whole_line.content, base);
    Fence fence;
    if (columns >= base + 4) {
      skip_indented_code(whole_line.quotes, base);
    } else if (opens_fence(line, fence)) {
      skip_fence(fence, whole_line.quotes, base);
    } else if (is_heading(line)) {
      const std::size_t begin = pos_;
      next_line();
      prose_and_comments(begin, begin + whole_line.whole.size());
    } else {
      if (const std::size_t content = list_item_content(line)) {
        items_.push_back(base + content);
      }
      paragraph();
    }
  }

  Line current_line() const {
    return split_quotes(text_.substr(pos_, find_line_end(text_, pos_) - pos_));
  }

  void next_line() { pos_ = skip_line_end(text_, find_line_end(text_, pos_)); }

  // Lines indented by four more columns than the text of the list item they are in, and
  // the blank lines between them, in the same block quote.
  void skip_indented_code(std::size_t quotes, std::size_t base) {
    while (pos_ < text_.size()) {
      const Line line = current_line();
      if (line.quotes != quotes ||
          (!is_blank_line(line.content) && indent_of(line.content).columns < base + 4)) {
        return;
      }
      next_line();
    }
  }

  // An unclosed fence runs to the end of the file, or of the block quote or list item it
  // opened in; inside an item, the closing fence is indented to the item's text.
  void skip_fence(const Fence& fence, std::size_t quotes, std::size_t base) {
    next_line();
    while (pos_ < text_.size()) {
      if (current_line().quotes < quotes) {
        return;
      }
      // A ">" past the fence's own quote level is a line of code.
      const std::string_view content = split_quotes(current_line().whole, quotes).content;
      if (!is_blank_line(content) && indent_of(content).columns < base) {
        return;
      }
      next_line();
      if (closes_fence(without_indent(content, base), fence)) {
        return;
      }
    }
  }

  // The line without the indentation of the innermost list item it can belong to, for
  // telling whether it starts a block.
  std::string_view inside_items(std::string_view line) const {
    const std::size_t columns = indent_of(line).columns;
    const auto outside = std::upper_bound(items_.begin(), items_.end(), columns);
    return outside == items_.begin() ? line : without_indent(line, *(outside - 1));
  }

  // A paragraph runs to a blank line or a line that starts another block; a code span may
  // cross its lines.
  void paragraph() {
    const std::size_t begin = pos_;
    next_line();
    while (pos_ < text_.size()) {
      const std::string_view line = inside_items(current_line().content);
      Fence fence;
      if (is_blank_line(line) || opens_fence(line, fence) || is_heading(line) ||
          list_item_content(line) != 0) {
        break;
      }
      next_line();
    }
    std::size_t end = pos_;
    while (end > begin && lex::is_line_end(text_[end - 1])) {
      --end;
    }
    prose_and_comments(begin, end);
  }

  // Lexes prose in [begin, end); pos_ must already be past it. An HTML comment left open
  // runs on past the prose, to its "-->" or the end of the file; the rest of the line of
  // its "-->" is prose again.
  void prose_and_comments(std::size_t begin, std::size_t end) {
    for (;;) {
      const std::size_t open_comment = prose(begin, end);
      if (open_comment == kNone) {
        return;
      }
      const auto close = text_.find("-->", open_comment);
      if (close == std::string_view::npos) {
        add_span(spans_, open_comment, text_.size());
        pos_ = text_.size();
        return;
      }
      add_span(spans_, open_comment, close);
      begin = close + 3;
      end = find_line_end(text_, begin);
      pos_ = skip_line_end(text_, end);
    }
  }

  // Prose and HTML comments count; a code span, a run of backticks closed by the next run
  // of the same length, does not. A run without a partner is text, and so is one after a
  // backslash (a backslash inside a code span is text and escapes nothing). Returns where
  // the body of an HTML comment that is still open at `end` starts, or kNone.
  std::size_t prose(std::size_t begin, std::size_t end) {
    const std::vector<BacktickRun> runs = backtick_runs(text_.substr(0, end), begin);
    std::size_t run = 0;
    std::size_t pos = begin;
    std::size_t text_begin = begin;
    const auto skip_runs_before = [&](std::size_t limit) {
      while (run < runs.size() && runs[run].start < limit) {
        ++run;
      }
    };
    while (pos < end) {
      if (text_[pos] == '\\' && pos + 1 < end && text_[pos + 1] == '`') {
        // An escaped backtick opens no code span; neither does the rest of its run.
        pos = pos + 1 + run_length(text_.substr(0, end), pos + 1, '`');
      } else if (text_[pos] == '\\') {
        // "\\" is one backslash, which escapes nothing after it.
        pos += 2;
      } else if (text_[pos] == '`') {
        skip_runs_before(pos);
        const std::size_t length = run_length(text_.substr(0, end), pos, '`');
        const std::size_t close = run < runs.size() ? runs[run].partner : kNone;
        if (close == kNone) {
          pos += length;
          continue;
        }
        add_span(spans_, text_begin, pos);
        pos = close + length;
        skip_runs_before(pos);
        text_begin = pos;
      } else if (text_.compare(pos, 4, "<!--") == 0) {
        add_span(spans_, text_begin, pos);
        const auto close = text_.find("-->", pos + 4);
        if (close == std::string_view::npos || close + 3 > end) {
          return pos + 4;
        }
        add_span(spans_, pos + 4, close);
        pos = close + 3;
        skip_runs_before(pos);
        text_begin = pos;
      } else {
        ++pos;
      }
    }
    add_span(spans_, text_begin, end);
    return kNone;
  }

  // Where the text of each open list item starts, outermost first (so ascending); a block
  // inside the innermost item is read as if that column were the margin.
  std::vector<std::size_t> items_;
  // The block quote level the open list items are in.
  std::size_t quotes_ = 0;
};

}  // namespace

// Prose and HTML comments count; fenced code blocks (three or more backticks or tildes,
// closed by a longer or equal run of the same character), indented code blocks and code
// spans do not, in block quotes too. HTML comment marks inside code are code.
std::vector<Span> markdown_spans(std::string_view text) {
  return MarkdownLexer(text).run();
}

}  // namespace tool
