#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

// The same line read by the three lexers that start a '#' comment only where a word starts,
// each with its own set of bytes that end a word (lex/lexing.h).
// Each flag says whether the lexer finds the line's tag.
struct WordStartRow {
  std::string_view line;
  bool hash;
  bool shell;
  bool make_recipe;
};

// The summary of the one tag on line `line`, or none.
std::string found_on(bool found, int line) {
  return found ? "impl->REQ-1@" + std::to_string(line) : "";
}

TEST(WordStart, HashShellAndMakeRecipesBreakWordsAtTheirOwnBytes) {
  constexpr WordStartRow kRows[] = {
      {"echo a #[impl->REQ-1]", true, true, true},
      {"echo a;#[impl->REQ-1]", true, true, true},
      {"echo a|#[impl->REQ-1]", true, true, true},
      {"echo a&#[impl->REQ-1]", true, true, true},
      {"(echo a)#[impl->REQ-1]", true, true, true},
      {"echo a#[impl->REQ-1]", false, false, false},
      {"echo a$#[impl->REQ-1]", false, false, false},
      // Only the shell ends a word at a redirection.
      {"echo a>#[impl->REQ-1]", false, true, false},
      {"sort >#[impl->REQ-1]", false, true, false},
      // The hash family reads "<#" as a block comment's start instead.
      {"cat <#[impl->REQ-1]", true, true, false},
  };
  for (const WordStartRow& row : kRows) {
    SCOPED_TRACE(row.line);
    const std::string line(row.line);
    EXPECT_EQ(tag_summary(Language::kHash, line + "\n"), found_on(row.hash, 1));
    EXPECT_EQ(tag_summary(Language::kShell, line + "\n"), found_on(row.shell, 1));
    EXPECT_EQ(tag_summary(Language::kMake, "all:\n\t" + line + "\n"), found_on(row.make_recipe, 2));
  }
}

}  // namespace
}  // namespace tool
