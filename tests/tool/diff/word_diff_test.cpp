#include "tool/diff/word_diff.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tool::WordEdit;
using tool::WordPiece;

constexpr WordEdit kSame = WordEdit::kSame;
constexpr WordEdit kRemoved = WordEdit::kRemoved;
constexpr WordEdit kAdded = WordEdit::kAdded;

TEST(WordDiff, GivesTheFewestRunsRemovedBeforeAdded) {
  struct Row {
    std::string_view before;
    std::string_view after;
    std::vector<WordPiece> pieces;
  };

  const Row rows[] = {
      {"The system shall log every login",
       "The system shall record every login attempt",
       {{kSame, "The system shall"},
        {kRemoved, "log"},
        {kAdded, "record"},
        {kSame, "every login"},
        {kAdded, "attempt"}}},
      // Blanks and line ends count for nothing: a statement rewrapped is unchanged.
      {"shall  log\nevery\tlogin", "shall log every login", {{kSame, "shall log every login"}}},
      {"", "new words", {{kAdded, "new words"}}},
      {"old words", "", {{kRemoved, "old words"}}},
      {"a b c", "c b a", {{kRemoved, "a b"}, {kSame, "c"}, {kAdded, "b a"}}},
      {"one two three", "one three", {{kSame, "one"}, {kRemoved, "two"}, {kSame, "three"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.before);
    EXPECT_EQ(row.pieces, tool::word_diff(row.before, row.after));
  }
}

// A statement too long to compare word by word still gives a diff, fast and in bounded
// memory: the shared ends kept, the middle removed and added whole.
TEST(WordDiff, AStatementPastTheLimitIsComparedAtItsEndsOnly) {
  std::string before = "head ";
  std::string after = "head ";
  for (int i = 0; i < 2000; ++i) {
    before += "a" + std::to_string(i) + " ";
    after += "b" + std::to_string(i) + " ";
  }
  before += "tail";
  after += "tail";
  const auto pieces = tool::word_diff(before, after);
  ASSERT_EQ(4u, pieces.size());
  EXPECT_EQ((WordPiece{kSame, "head"}), pieces[0]);
  EXPECT_EQ(kRemoved, pieces[1].edit);
  EXPECT_TRUE(pieces[1].text.starts_with("a0 a1 "));
  EXPECT_EQ(kAdded, pieces[2].edit);
  EXPECT_EQ((WordPiece{kSame, "tail"}), pieces[3]);
}

}  // namespace
