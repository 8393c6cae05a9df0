#include "tool/lex/code_outline.h"

#include <optional>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tool {
namespace {

// Code wins on a mixed line: "int x;  // after code" and a brace followed by a comment are both
// kCode. Attribute lines in several languages' styles are decorations even though the text is read
// as C.
TEST(CodeOutline, TellsCommentsAndDecorationsFromCode) {
  constexpr std::string_view kText =
      "/* a block\n"
      " * comment */\n"
      "\n"
      "int x;  // after code\n"
      "// [unit->R]\n"
      "[[nodiscard]]\n"
      "#[test]\n"
      "[Fact]\n"
      "@Test\n"
      "} // closes a block\n";
  const CodeOutline outline(Language::kC, kText);
  const std::vector<LineKind> expected = {
      LineKind::kComment,    LineKind::kComment,    LineKind::kBlank,      LineKind::kCode,
      LineKind::kComment,    LineKind::kDecoration, LineKind::kDecoration, LineKind::kDecoration,
      LineKind::kDecoration, LineKind::kCode};
  ASSERT_EQ(expected.size(), outline.line_count());
  // Lines start at 1 and the vector at 0, hence the line - 1.
  for (std::size_t line = 1; line <= expected.size(); ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(expected[line - 1], outline.kind(line));
  }
  // A line number past the end of the text reads as blank, so a caller may look beyond the last
  // line.
  EXPECT_EQ(LineKind::kBlank, outline.kind(99));
}

TEST(CodeOutline, FindsTheBlockAStatementOpens) {
  struct Row {
    Language language;
    std::string_view text;
    std::optional<Block> block;
  };

  const Row kRows[] = {
      {Language::kC, "TEST(A, B) {\n  x();\n}\nint y;\n", Block{1, 3, 3}},
      {Language::kC, "TEST(A,\n     B)\n{\n}\n", Block{1, 4, 4}},
      {Language::kC, "[[maybe_unused]]\nTEST(A, B) {}\n", Block{1, 2, 2}},
      {Language::kC, "TEST(A, B) {\n  s = \"}\";\n  // }\n  c = '}';\n}\n", Block{1, 5, 5}},
      {Language::kC, "TEST(A, B) {\n  x();\n", Block{1, 2, 2}},
      {Language::kC, "class Fixture : public testing::Test {\n  int x_;\n};\n", Block{1, 3, 3}},
      {Language::kC, "EXPECT_EQ(adds(), 2);\n{\n}\n", std::nullopt},
      {Language::kC, "it(\"adds\", [] {\n});\n", std::nullopt},
      {Language::kC, "} TEST(A, B) {\n}\n", std::nullopt},
      {Language::kCMake, "add_test(NAME x COMMAND ${x})\n# [int->R]\nset(y {)\n", std::nullopt},
      {Language::kPython, "def test_x():\n    a = 1\n\n    # more\n\ndef test_y():\n",
       Block{1, 2, 4}},
      {Language::kPython, "def test_x():\n    a = 1\n# [unit->R]\n    # not trailing\nb = 2\n",
       Block{1, 2, 2}},
      {Language::kPython,
       "@pytest.mark.parametrize(\n    \"n\", [1, 2],\n)\ndef test_x(n):\n    assert n\nx = 1\n",
       Block{1, 5, 5}},
      {Language::kPython, "def test_x(\n    a: int,\n):\n    pass\n", Block{1, 4, 4}},
      {Language::kPython, "def test_x(): pass\ny = 1\n", Block{1, 1, 1}},
      {Language::kPython,
       "class TestA:\n    \"\"\"a { \"\"\"\n    def test_b(self):\n        pass\n", Block{1, 4, 4}},
      {Language::kPython, "test_x()\nif y:\n    pass\n", std::nullopt},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.text);
    const auto block = CodeOutline(row.language, row.text).block_at(1);
    // ASSERT leaves the test on a mismatch, so below, a block that was found implies an expected
    // one and both can be dereferenced.
    ASSERT_EQ(row.block.has_value(), block.has_value());
    if (block) {
      EXPECT_EQ(row.block->first, block->first);
      EXPECT_EQ(row.block->last, block->last);
      EXPECT_EQ(row.block->trailing_last, block->trailing_last);
    }
  }
}

}  // namespace
}  // namespace tool
