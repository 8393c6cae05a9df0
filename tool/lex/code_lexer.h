#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "tool/lex/comment_spans.h"
#include "tool/lex/lexing.h"

// A small engine for languages whose strings hold holes of code ("${x}", "{x}", "\(x)"): a
// string is read by a StringForm, a hole switches back to code, and the hole's closing
// bracket resumes the string. Holes nest through an explicit stack of bounded depth.
namespace tool::lex {

// How one kind of string literal is written.
struct StringForm {
  // What ends the string.
  std::string_view close{};
  // Makes the next byte (a line end included) string text; empty for none.
  std::string_view escape{};
  // Each opens a hole of code.
  std::array<std::string_view, 2> holes{};
  // Texts that stay string text even though they look like a close or a hole ("\"\"", "$$").
  std::array<std::string_view, 3> literals{};
  // When not 0, the escape followed by this byte opens a hole (Swift's "\(").
  char hole_after_escape = 0;
  // The brackets that nest inside a hole; the closing one at depth 0 ends it.
  char hole_open = '{';
  char hole_close = '}';
  // How many more hole_close bytes belong to the end of a hole ("}}" after "{{").
  std::size_t extra_hole_closers = 0;
  // An unclosed string ends at its line end.
  bool one_line = false;
  // A run of the close's first byte longer than `close` ends at its last byte ("""a"""").
  bool longest_close = false;
  // A heredoc: `close` ends it only first on a line, after blanks, before a non-word byte.
  bool close_at_line_start = false;
  // With close_at_line_start: only blanks may follow the close on its line.
  bool close_alone_on_line = false;
};

// A name quoted in backticks (`it's done` in Kotlin, Scala and Swift): one line, all text.
inline constexpr StringForm kBacktickName{.close = "`", .one_line = true};

// Strings' escapes and closes of any length up to this many repeated bytes.
inline constexpr std::size_t kMaxRepeat = 32;

// `prefix` and `count` copies of `byte` after it ("\"##", "{{{"), for the prefixes "", "\"",
// "\"\"\"", "\\" and "/"; counts above kMaxRepeat are clamped.
std::string_view repeated(std::string_view prefix, char byte, std::size_t count);

// Reads code, comments and strings of one text; languages drive it from their own loop.
class CodeLexer {
 public:
  explicit CodeLexer(std::string_view text) : text_(text) {}

  std::string_view text() const { return text_; }

  std::size_t pos() const { return pos_; }

  bool done() const { return pos_ >= text_.size(); }

  char at(std::size_t offset = 0) const {
    return pos_ + offset < text_.size() ? text_[pos_ + offset] : '\0';
  }

  bool looking_at(std::string_view word) const { return starts_with_at(text_, pos_, word); }

  void advance(std::size_t count = 1) { pos_ += count; }

  void jump(std::size_t pos) { pos_ = pos; }

  // The last byte before the current position that is not a blank or a line end, or '\0'.
  char previous_visible() const;

  // A comment body from `body` to the line end.
  void line_comment(std::size_t body);

  // A comment body from `body` to `close`, nested inside `open` ... `close` when `open` is
  // not empty; an unclosed one runs to the end of the text.
  void block_comment(std::size_t body, std::string_view close, std::string_view open = {});

  // Text where tags do not count, from `body` to `close`, nested as block_comment nests.
  void skip_block(std::size_t body, std::string_view close, std::string_view open = {});

  // A comment body from `body` to `end`, going on at `next`.
  void comment(std::size_t body, std::size_t end, std::size_t next);

  // Reads the string whose body starts at `body`.
  void string(std::size_t body, const StringForm& form, bool at_line_start = false);

  // Call on each byte of code before anything else: when it ends the innermost hole, reads
  // on in the string around it and returns true.
  bool end_of_hole();

  std::vector<Span> take_spans() { return std::move(spans_); }

  // What a language's readers carry from one call to the next, 0 until one sets it (PHP's
  // readers: whether the HTML that a "?>" returns to is inside an HTML comment).
  int mode() const { return mode_; }

  void set_mode(int mode) { mode_ = mode; }

 private:
  // Where a block whose body starts at `body` ends, and where lexing goes on after it.
  Literal block_end(std::size_t body, std::string_view close, std::string_view open) const;

  struct Hole {
    StringForm form;
    std::size_t depth;
  };

  static constexpr std::size_t kMaxHoles = 32;

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<Span> spans_;
  std::array<Hole, kMaxHoles> holes_{};
  std::size_t hole_count_ = 0;
  int mode_ = 0;
};

}  // namespace tool::lex
