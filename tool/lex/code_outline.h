#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/lex/language.h"

namespace tool {

// What a line holds, as a reader of code sees it.
enum class LineKind {
  kBlank,
  // Only a comment, or the inside of a block comment: "// [unit->R]", " * text".
  kComment,
  // A decorator or attribute, or a line of one that spans lines: "@pytest.mark.slow",
  // "#[test]", "[Fact]", "[[nodiscard]]".
  kDecoration,
  // Anything else, a docstring among it: a docstring is a statement.
  kCode,
};

// The lines a statement's block takes, 1-based and inclusive.
struct Block {
  std::size_t first = 0;
  std::size_t last = 0;
  // Where the comment lines that end the block stop, at or after `last`: an indented
  // language's comments after a body's last statement, indented as the body is.
  std::size_t trailing_last = 0;
};

// The lines of a text and the blocks statements open, found from the language's comments:
// braces for most languages, indentation for Python. Lines end at "\n", "\r\n" or a lone
// "\r", as tags count them. Works on any bytes; an unclosed brace runs to the end of the text.
class CodeOutline {
 public:
  CodeOutline(Language language, std::string_view text);

  std::size_t line_count() const { return lines_.size(); }

  // kBlank for a line past the end.
  LineKind kind(std::size_t line) const;

  // The line's text, its comments' bodies blanked; empty past the end.
  std::string_view code_line(std::size_t line) const;

  // The block of the statement that starts at `line` (decorations before it skipped):
  // "TEST(A, B) {" to its "}", "def test_x():" to its last indented line. Nothing when the
  // statement opens none: "add_test(NAME x ...)", "EXPECT_EQ(a, b);".
  std::optional<Block> block_at(std::size_t line) const;

 private:
  struct Line {
    std::size_t begin;
    std::size_t end;
    LineKind kind;
    std::size_t indent;
  };

  // The text with comment bodies blanked, so that braces and colons in them count for nothing.
  std::string code_;
  std::vector<Line> lines_;
  bool indented_;

  std::size_t line_of(std::size_t offset) const;
  std::optional<Block> brace_block(std::size_t line) const;
  std::optional<Block> indented_block(std::size_t line) const;
  std::size_t skip_literal(std::size_t at) const;
};

}  // namespace tool
