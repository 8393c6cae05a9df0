#include <optional>

#include "tool/lex/comment_spans.h"
#include "tool/lex/cursor.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::add_span;
using lex::find_line_end;

namespace {

using lex::is_blank;

// A block scalar ("run: |", "description: >-") whose content lines are being skipped.
struct BlockScalar {
  // The column of the node that holds it: content lines are indented further.
  long parent = -1;
  // The content's indentation, once an explicit indicator or the first content line set it.
  std::optional<long> indent;
};

class YamlLexer : public lex::Cursor<YamlLexer> {
 public:
  explicit YamlLexer(std::string_view text) : Cursor(text) {}

 private:
  friend Cursor;

  // Lexes the line that starts at pos_ and steps past its end.
  void step() {
    line_begin_ = pos_;
    line_end_ = find_line_end(text_, pos_);
    if (document_marker()) {
      // "---" and "..." end whatever was open, even a quoted scalar (none may hold them).
      block_.reset();
      quote_ = '\0';
      flow_ = 0;
      pos_ += 3;
      parent_ = -1;
      node_start_ = true;
    } else if (block_ && block_content()) {
      pos_ = lex::skip_line_end(text_, line_end_);
      return;
    } else {
      block_.reset();
      if (quote_ != '\0') {
        quoted_scalar();
      } else {
        while (pos_ < line_end_ && text_[pos_] == ' ') {
          ++pos_;
        }
        parent_ = static_cast<long>(pos_ - line_begin_) - 1;
        node_start_ = true;
      }
    }
    tokens();
    pos_ = lex::skip_line_end(text_, line_end_);
  }

  bool document_marker() const {
    if (line_end_ - line_begin_ < 3) {
      return false;
    }
    const std::string_view mark = text_.substr(line_begin_, 3);
    return (mark == "---" || mark == "...") &&
           (line_begin_ + 3 == line_end_ || is_blank(text_[line_begin_ + 3]));
  }

  // Whether the line belongs to the open block scalar: blank, or indented as its content.
  bool block_content() {
    std::size_t first = line_begin_;
    while (first < line_end_ && is_blank(text_[first])) {
      ++first;
    }
    if (first == line_end_) {
      return true;
    }
    std::size_t spaces = line_begin_;
    while (spaces < line_end_ && text_[spaces] == ' ') {
      ++spaces;
    }
    const auto indent = static_cast<long>(spaces - line_begin_);
    if (!block_->indent) {
      if (indent <= block_->parent) {
        return false;
      }
      block_->indent = indent;
    }
    return indent >= *block_->indent;
  }

  void tokens() {
    bool after_blank = pos_ == line_begin_ || (pos_ > line_begin_ && is_blank(text_[pos_ - 1]));
    while (pos_ < line_end_) {
      const char c = text_[pos_];
      if (is_blank(c)) {
        after_blank = true;
        ++pos_;
        continue;
      }
      if (c == '#' && after_blank) {
        add_span(spans_, pos_ + 1, line_end_);
        pos_ = line_end_;
        return;
      }
      after_blank = false;
      if (node_start_) {
        node(c);
      } else {
        inside_scalar(c);
      }
      if (quote_ != '\0' || block_) {
        return;
      }
    }
  }

  bool followed_by_blank(std::size_t at) const {
    return at + 1 >= line_end_ || is_blank(text_[at + 1]);
  }

  std::size_t column() const { return pos_ - line_begin_; }

  // The first character of a node: an indicator, a quoted or block scalar, a flow
  // collection, properties, or the start of a plain scalar.
  void node(char c) {
    if ((c == '-' || c == '?') && followed_by_blank(pos_)) {
      parent_ = static_cast<long>(column());
      ++pos_;
    } else if (c == ':' && followed_by_blank(pos_)) {
      ++pos_;
    } else if (c == '\'' || c == '"') {
      key_column_ = column();
      quote_ = c;
      ++pos_;
      quoted_scalar();
    } else if ((c == '|' || c == '>') && flow_ == 0 && block_header()) {
      pos_ = line_end_;
    } else if (c == '[' || c == '{') {
      ++flow_;
      ++pos_;
    } else if (c == '!' || c == '&') {
      // A tag or an anchor before the node itself.
      while (pos_ < line_end_ && !is_blank(text_[pos_])) {
        ++pos_;
      }
    } else {
      key_column_ = column();
      node_start_ = false;
      inside_scalar(c);
    }
  }

  // Text of a plain scalar, or what follows a quoted one.
  void inside_scalar(char c) {
    if (c == ':' && (followed_by_blank(pos_) || (flow_ > 0 && after_quote_))) {
      parent_ = static_cast<long>(key_column_);
      node_start_ = true;
    } else if (flow_ > 0 && (c == ',' || c == '[' || c == '{')) {
      flow_ += c == ',' ? 0 : 1;
      node_start_ = true;
    } else if (flow_ > 0 && (c == ']' || c == '}')) {
      --flow_;
    }
    after_quote_ = false;
    ++pos_;
  }

  // "|", ">", an indentation and a chomping indicator in either order ("|2-", ">+"), then
  // only blanks and a comment. The content starts on the next line.
  bool block_header() {
    std::size_t at = pos_ + 1;
    std::optional<long> explicit_indent;
    for (int n = 0; n < 2 && at < line_end_; ++n, ++at) {
      const char c = text_[at];
      if (c >= '1' && c <= '9' && !explicit_indent) {
        explicit_indent = c - '0';
      } else if (c != '+' && c != '-') {
        break;
      }
    }
    std::size_t rest = at;
    while (rest < line_end_ && is_blank(text_[rest])) {
      ++rest;
    }
    if (rest < line_end_ && (text_[rest] != '#' || rest == at)) {
      return false;
    }
    if (rest < line_end_) {
      add_span(spans_, rest + 1, line_end_);
    }
    BlockScalar block;
    block.parent = parent_;
    if (explicit_indent) {
      block.indent = std::max(0L, parent_) + *explicit_indent;
    }
    block_ = block;
    return true;
  }

  // Goes on with the quoted scalar opened by quote_, from pos_; it may end on a later line.
  // Stops at the end of the line when it is still open.
  void quoted_scalar() {
    while (pos_ < line_end_) {
      const char c = text_[pos_];
      if (quote_ == '"' && c == '\\') {
        pos_ += 2;
        continue;
      }
      if (c == quote_) {
        if (quote_ == '\'' && pos_ + 1 < line_end_ && text_[pos_ + 1] == '\'') {
          pos_ += 2;
          continue;
        }
        quote_ = '\0';
        node_start_ = false;
        after_quote_ = true;
        ++pos_;
        return;
      }
      ++pos_;
    }
    pos_ = line_end_;
  }

  std::size_t line_begin_ = 0;
  std::size_t line_end_ = 0;
  // The open quoted scalar's quote, or '\0'.
  char quote_ = '\0';
  std::optional<BlockScalar> block_;
  // How deep inside flow collections ("[...]", "{...}") the text is.
  std::size_t flow_ = 0;
  // Whether the next non-blank character starts a node.
  bool node_start_ = true;
  // A quoted scalar just closed: in a flow collection, "a":"b" is a key and its value.
  bool after_quote_ = false;
  // The column of the node that would own a block scalar opened now.
  long parent_ = -1;
  // The column where the current scalar, perhaps a key, started.
  std::size_t key_column_ = 0;
};

}  // namespace

// "#" starts a comment at a line's start or after a blank ("a#b" and "http://x#frag" are
// text). Quoted scalars ('...' with '' for a quote, "..." with backslash escapes) may span
// lines; a quote counts only where a node starts, so the apostrophe of "it's" is text. The
// content of a block scalar (| or >) is text, comment-like lines included.
std::vector<Span> yaml_spans(std::string_view text) {
  return YamlLexer(text).run();
}

}  // namespace tool
