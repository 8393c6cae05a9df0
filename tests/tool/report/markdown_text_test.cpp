#include "tool/report/markdown_text.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tool {
namespace {

// The expected texts write the word joiner U+2060 as "{J}".
std::string with_joiners(std::string_view text) {
  std::string result(text);
  for (std::size_t at = result.find("{J}"); at != std::string::npos; at = result.find("{J}")) {
    result.replace(at, 3, "\xE2\x81\xA0");
  }
  return result;
}

TEST(MarkdownText, MarkupIsEscapedAndNothingLinks) {
  struct Row {
    std::string_view raw;
    std::string_view shown;
  };

  const Row kRows[] = {
      {"Users log in", "Users log in"},
      {"[click](https://evil.example/x) ![x](http://evil.example/p.png)",
       "\\[click\\](https:{J}//evil.example/x) \\!\\[x\\](http:{J}//evil.example/p.png)"},
      {"<https://evil.example> <b>", "\\<https:{J}//evil.example\\> \\<b\\>"},
      {"see www.evil.example or WWW.evil.example",
       "see www{J}.evil.example or WWW{J}.evil.example"},
      {"mail ceo@evil.example, mailto:a@b.example",
       "mail ceo@{J}evil.example, mailto:a@{J}b.example"},
      {"ping @octocat and @org/team", "ping @{J}octocat and @{J}org/team"},
      {"fixes #123, !45, GH-6, ~bug, %v1, &7, $8",
       "fixes #{J}123, \\!{J}45, GH{J}-6, \\~{J}bug, %{J}v1, \\&{J}7, ${J}8"},
      // Signs before nothing a renderer links stay as they are.
      {"a # b @ c ! d", "a # b @ c \\! d"},
      {"| cell | `code` *em* _em_ ~~del~~ &amp; \\",
       "\\| cell \\| \\`code\\` \\*em\\* \\_em\\_ \\~\\~{J}del\\~\\~ \\&{J}amp; \\\\"},
      {"two\nlines\r\x1b[0m", "two lines  \\[0m"},
      {"caf\xE9", "caf\xEF\xBF\xBD"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(with_joiners(row.shown), markdown_text(row.raw));
  }
}

TEST(MarkdownText, CodeSpansHoldTheirBackticks) {
  struct Row {
    std::string_view raw;
    std::string_view span;
  };

  const Row kRows[] = {
      {"feature", "`feature`"},
      // The fence is longer than the longest run of backticks in the text.
      {"a`b", "``a`b``"},
      // A backtick at an end would join the fence, and a blank at both ends be stripped:
      // a blank on each side keeps the text.
      {"x``y`", "``` x``y` ```"},
      {"`", "`` ` ``"},
      {" padded ", "`  padded  `"},
      {" padded", "` padded`"},
      {"new\nline", "`new line`"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(row.span, markdown_code(row.raw));
  }
}

}  // namespace
}  // namespace tool
