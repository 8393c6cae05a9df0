/*
 * Checks how find_tags turns text into tags and malformed tags, and how has_tag_candidate and
 * candidate_carry spot tag-like text in a whole text or across two blocks. Most cases go through
 * scan_all, which reads the text as a single span; the tests of comment spans call find_tags
 * directly. The stage table passed in decides which words count as stages, so several tests run
 * the same text against the built-ins and against a project's table. Malformed tags are pinned by
 * their exact reason text, so a change of wording must be made here too.
 */
#include "tool/lex/tags.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tool {
namespace {

// The default table of scan_all. It stands above the code that uses it, as the constants of a file
// are initialised from top to bottom.
const StageTable kBuiltIns;

// A project's own stages besides the built-ins, one of them with a digit and a '_'.
StageTable project_stages() {
  StageTable stages;
  stages.declare("review", "", false);
  stages.declare("manual", "", true);
  stages.declare("sign_off2", "", false);
  return stages;
}

// Must stay above the three stages below, which are looked up in it during initialisation. Their
// lookups are dereferenced unchecked, so a name missing from project_stages() would be undefined
// behaviour before a test runs.
const StageTable kProject = project_stages();
const Stage kReview = *kProject.find("review");
const Stage kManual = *kProject.find("manual");
const Stage kSignOff = *kProject.find("sign_off2");

TagScan scan_all(std::string_view text, const StageTable& stages = kBuiltIns) {
  // A span is a begin and an end offset in bytes, the end excluded, so {0, size} covers the whole
  // text, comment or not.
  const std::vector<Span> whole = {{0, text.size()}};
  return find_tags(text, whole, stages);
}

TEST(Tags, ReadsStageIdAndLine) {
  // Lines and columns count from 1. "[doc->REQ-A-001]" takes columns 1 to 16 and a blank takes 17,
  // so the second tag starts at column 18. Its id shows that '_', '.' and '-' may all stand in
  // one.
  const auto scan = scan_all("x\n[doc->REQ-A-001] [unit->a_b.c-9]\n");
  ASSERT_EQ(2U, scan.tags.size());
  EXPECT_EQ((Tag{Stage::kDoc, "REQ-A-001", 2, 1}), scan.tags[0]);
  EXPECT_EQ((Tag{Stage::kUnit, "a_b.c-9", 2, 18}), scan.tags[1]);
  EXPECT_TRUE(scan.malformed.empty());
}

TEST(Tags, StampIsReadAfterTheIdAndKnowsWhereItsBracketCloses) {
  // The "é" is two bytes in UTF-8 but one column, which tells the two units apart: the first tag's
  // "[" is at byte offset 6, counted from 0, and at column 6, counted from 1. Counted in bytes its
  // column would be 7.
  const std::string_view text = "// é [impl->REQ-A-001@3f2a9c] [unit->B]";
  const auto scan = scan_all(text);
  ASSERT_EQ(2U, scan.tags.size());
  EXPECT_EQ((Tag{Stage::kImpl, "REQ-A-001", 1, 6, "3f2a9c"}), scan.tags[0]);
  EXPECT_EQ("]", text.substr(scan.tags[0].close_offset(kBuiltIns), 1));
  // close_offset is a byte offset into the text, here 29. Going back 7 bytes, one for "@" and six
  // for the digits, lands on the "@" at 22, so a stamp lies directly before its bracket.
  EXPECT_EQ("@3f2a9c]", text.substr(scan.tags[0].close_offset(kBuiltIns) - 7, 8));
  EXPECT_EQ(std::nullopt, scan.tags[1].stamp);
  EXPECT_EQ("]", text.substr(scan.tags[1].close_offset(kBuiltIns), 1));
  EXPECT_TRUE(scan.malformed.empty());
}

TEST(Tags, MalformedStampSaysWhatIsWrong) {
  constexpr std::string_view kDigits =
      "the stamp after \"@\" must be 6 to 32 lowercase hex digits, as \"@3f2a9c\" (quillmark "
      "review writes it)";

  struct Row {
    std::string_view text, reason;
  };

  // The leading run of lowercase hex digits decides the reason. "3f2a9g" has a run of 5 and
  // "3F2A9C" a run of 1, both too short, and the long row has 33, one too many. Once the run has a
  // valid length, as in "3f2a9c-x", the fault is whatever stands between it and the bracket.
  constexpr Row kRows[] = {
      {"[impl->A@3f2a9]", kDigits},
      {"[impl->A@3F2A9C]", kDigits},
      {"[impl->A@3f2a9g]", kDigits},
      {"[impl->A@]", kDigits},
      {"[impl->A@0123456789abcdef0123456789abcdef0]", kDigits},
      {"[impl->A@3f2a9c ]", "the closing \"]\" must follow the stamp"},
      {"[impl->A@3f2a9c-x]", "the closing \"]\" must follow the stamp"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    const auto scan = scan_all(row.text);
    EXPECT_TRUE(scan.tags.empty());
    // A failed ASSERT leaves the test at once, so the rows after it are not run; it has to be one,
    // as the next line indexes the first element.
    ASSERT_EQ(1U, scan.malformed.size());
    EXPECT_EQ(row.reason, scan.malformed[0].reason);
  }
}

TEST(Tags, MalformedTagSaysWhatIsWrong) {
  struct Row {
    std::string_view text, shown, reason;
  };

  // A text gets one reason even when it breaks two rules: "[Unit  ->REQ-1]" has a wrong case and
  // blanks before the arrow, and the case is what is reported. The text shown runs from "[" to
  // "]", or to the end of the text when the bracket is missing, as in "[int->REQ-1".
  constexpr Row kRows[] = {
      {"[impl -> add the tag here]", "[impl -> add the tag here]",
       "no blanks are allowed around \"->\""},
      {"[impl->]", "[impl->]", "the requirement id is missing"},
      {"[int->REQ-1", "[int->REQ-1", "the closing \"]\" is missing"},
      {"[unit->REQ-1, REQ-2]", "[unit->REQ-1, REQ-2]",
       "a requirement id may only hold letters, digits, '-', '_' and '.'"},
      {"[doc->  REQ-1]", "[doc->  REQ-1]", "no blanks are allowed around \"->\""},
      {"[ impl->REQ-1]", "[ impl->REQ-1]", "no blank is allowed after \"[\""},
      {"[IMPL->REQ-1]", "[IMPL->REQ-1]",
       "the stage is written \"IMPL\"; stage words are lowercase, as in \"impl\""},
      {"[Unit  ->REQ-1]", "[Unit  ->REQ-1]",
       "the stage is written \"Unit\"; stage words are lowercase, as in \"unit\""},
      {"[impl\u2192REQ-1]", "[impl\u2192REQ-1]", "the arrow is \"\u2192\"; write \"->\""},
      {"[impl->REQ-1 ]", "[impl->REQ-1 ]", "no blank is allowed before \"]\""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    const auto scan = scan_all(row.text);
    EXPECT_TRUE(scan.tags.empty());
    ASSERT_EQ(1U, scan.malformed.size());
    EXPECT_EQ(row.shown, scan.malformed[0].text);
    EXPECT_EQ(row.reason, scan.malformed[0].reason);
    EXPECT_EQ(1U, scan.malformed[0].line);
  }
}

TEST(Tags, ArrowsWithoutAStageWordAreNotTagLike) {
  // A tag needs "[", then at most blanks, then a whole stage word, then the arrow.
  // "[implementation->" only begins with a stage word, "[ximpl->" only ends with one, and
  // "p->impl->next" has no bracket. Ordinary code and diagrams must not be reported as malformed,
  // so the quick check and the full scan both have to stay silent, with either table.
  constexpr std::string_view kTexts[] = {"a -> b",
                                         "[x -> y]",
                                         "[implementation->REQ-1]",
                                         "[ximpl->REQ-1]",
                                         "x impl->REQ-1]",
                                         "p->impl->next",
                                         "a \u2192 b [x \u2192 y]",
                                         "A[\"rgb24 -> yuv420p -> H.264\"] --> B"};
  for (const auto text : kTexts) {
    SCOPED_TRACE(text);
    for (const StageTable* stages : {&kBuiltIns, &kProject}) {
      EXPECT_FALSE(has_tag_candidate(text, *stages));
      const auto scan = scan_all(text, *stages);
      EXPECT_TRUE(scan.tags.empty());
      EXPECT_TRUE(scan.malformed.empty());
    }
  }
}

TEST(Tags, CandidateCheckFindsEveryTagLikeText) {
  EXPECT_TRUE(has_tag_candidate("x [impl->REQ-1] y", kBuiltIns));
  // Malformed text has to count as a candidate too, or a mistyped tag would pass without a report.
  // The last case below has a blank, capitals, the wrong arrow and no closing bracket, and is
  // still one.
  EXPECT_TRUE(has_tag_candidate("a -> b, then [int  -> oops]", kBuiltIns));
  EXPECT_FALSE(has_tag_candidate("", kBuiltIns));
  EXPECT_FALSE(has_tag_candidate("->", kBuiltIns));
  EXPECT_FALSE(has_tag_candidate("x [review->REQ-1] y", kBuiltIns));
  EXPECT_TRUE(has_tag_candidate("x [review->REQ-1] y", kProject));
  EXPECT_TRUE(has_tag_candidate("x [ Sign_Off2 \u2192 y", kProject));
}

// A large file is searched a block at a time: wherever a block ends, the carry and the next
// block together must find what the whole text holds, and find nothing it does not.
TEST(Tags, CandidateSearchBlockByBlockAgreesWithTheWholeText) {
  // The 300 blanks are far more than a carry may hold, so a carry that kept them as they stand
  // would break the bound below. The run has to be shortened without losing the fact that "[impl"
  // came before it.
  const std::string long_blanks = "x [impl" + std::string(300, ' ') + "->A] y";
  const std::string_view kTexts[] = {"x [impl->REQ-1] y",
                                     "[int  -> oops]",
                                     "a -> b [doc\t->",
                                     "p->impl->next [unit - > x] [uni->t]",
                                     "[[impl-->",
                                     long_blanks,
                                     "[Impl->X] [implementation->Y]",
                                     "[ \t UNIT \t-> x]",
                                     "[ Do [ in [doc\u2192X]",
                                     "[ximpl->X] [impl \u2192 X]",
                                     "x [review  ->A] [REVIEW->B]",
                                     "[ sign_off2\t-> x] [sign_off->y]",
                                     "[xsign_off2->X] [manuals->Y] [Manual\u2192Z]"};
  // The 5 added below is "[", two blanks and two bytes, as "→" has three bytes in UTF-8 and a cut
  // leaves at most two of them. With "sign_off2" as the longest word, of 9 bytes, the bound is 14.
  for (const StageTable* stages : {&kBuiltIns, &kProject}) {
    // "[", a blank, the longest word, a blank and a piece of "→".
    const std::size_t longest_carry = stages->longest_name() + 5;
    for (const std::string_view text : kTexts) {
      const bool whole = has_tag_candidate(text, *stages);
      // Both ends are included, so the head or the rest may be empty, and the cuts also fall
      // inside the bytes of an arrow.
      for (std::size_t split = 0; split <= text.size(); ++split) {
        SCOPED_TRACE(testing::Message() << text << " split at " << split);
        const auto head = text.substr(0, split);
        const std::string carry = candidate_carry(head, *stages);
        EXPECT_LE(carry.size(), longest_carry);
        const std::string next = carry + std::string(text.substr(split));
        // Equality catches errors both ways. A carry that lost the "[" of "[impl" would miss a
        // tag, and one that dropped the "x" of "[ximpl" would invent one.
        EXPECT_EQ(whole, has_tag_candidate(head, *stages) || has_tag_candidate(next, *stages));
      }
    }
  }
}

TEST(Tags, MalformedTagsPastTheLimitAreCountedFromTheirFirstLine) {
  std::string text;
  for (std::size_t line = 1; line <= kListedPerFile + 3; ++line) {
    // One malformed tag per line makes line numbers and counts match: the last one listed stands
    // on line kListedPerFile and the first one left out on the line after it. The limit applies to
    // malformed tags only; the valid ones are all kept.
    text += "[impl -> x] [impl->A] [impl->A]\n";
  }
  const auto scan = scan_all(text);
  ASSERT_EQ(kListedPerFile, scan.malformed.size());
  EXPECT_EQ(kListedPerFile, scan.malformed.back().line);
  EXPECT_EQ(3U, scan.malformed_unlisted.count);
  EXPECT_EQ(kListedPerFile + 1, scan.malformed_unlisted.first_line);
  // A tag repeated on its line is one piece of evidence.
  EXPECT_EQ(kListedPerFile + 3, scan.tags.size());
}

// A tag written twice on a line, next to itself or not, is one piece of evidence where it
// first stands; on another line, or with another stage, it is another.
TEST(Tags, RepeatedTagOnALineIsKeptOnceWhereItFirstStands) {
  struct Row {
    std::string_view text;
    std::vector<Tag> tags;
  };

  // "[impl->X]" is 9 characters, so after a blank the next tag starts at column 11. In the first
  // row the repeat at column 21 is dropped although another tag stands between. Ids are compared
  // with their case, so "x" is not a repeat of "X".
  const Row kRows[] = {
      {"[impl->X] [impl->A] [impl->X]", {{Stage::kImpl, "X", 1, 1}, {Stage::kImpl, "A", 1, 11}}},
      {"[impl->X][impl->X]", {{Stage::kImpl, "X", 1, 1}}},
      {"[impl->X] [unit->X] [impl->X]", {{Stage::kImpl, "X", 1, 1}, {Stage::kUnit, "X", 1, 11}}},
      {"[impl->X] [impl->A]\n[impl->X]",
       {{Stage::kImpl, "X", 1, 1}, {Stage::kImpl, "A", 1, 11}, {Stage::kImpl, "X", 2, 1}}},
      {"[impl->X] [impl->x] [impl->X]", {{Stage::kImpl, "X", 1, 1}, {Stage::kImpl, "x", 1, 11}}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.tags, scan_all(row.text).tags);
  }
}

// Repeats are told apart within each line even when the comments of a line are apart.
TEST(Tags, RepeatedTagInTwoSpansOfALineIsKeptOnce) {
  constexpr std::string_view kText = "/* [impl->X] */ f(\"[impl->X]\"); /* [impl->X] */";
  // The first comment is bytes 0 to 14 and the second starts at 32; the string literal between
  // them is in neither. The tag kept is the first comment's, whose "[" is at offset 3, so column
  // 4.
  const std::vector<Span> comments = {{0, 15}, {32, kText.size()}};
  const auto scan = find_tags(kText, comments, kBuiltIns);
  ASSERT_EQ(1U, scan.tags.size());
  EXPECT_EQ(4U, scan.tags[0].column);
}

TEST(Tags, OnlySpansAreRead) {
  constexpr std::string_view kText = "[impl->A] // [impl->B]";
  // Offset 13 is the "[" after "// ". The tag before the comment is well formed, so only the span
  // keeps it out.
  const std::vector<Span> comment = {{13, kText.size()}};
  const auto scan = find_tags(kText, comment, kBuiltIns);
  ASSERT_EQ(1U, scan.tags.size());
  EXPECT_EQ("B", scan.tags[0].id);
}

// A declared stage's tag is read as a built-in's, by the same rules: only in the project that
// declares it, lowercase, and a word that is no stage is no tag at all.
TEST(Tags, DeclaredStagesAreReadByTheBuiltInsRules) {
  struct Row {
    std::string_view text;
    std::vector<Tag> tags;
    // The reason of the one malformed tag, if any.
    std::string_view reason;
  };

  // "[review->R-1]" is 13 characters, which puts the second tag at column 15 and the third at 29.
  // The last row holds a misspelling, a longer word, a shorter one and a prefixed one; none is a
  // stage, so they give neither tags nor reports.
  const Row kRows[] = {
      {"[review->R-1] [manual->R-2] [impl->R-3]",
       {{kReview, "R-1", 1, 1}, {kManual, "R-2", 1, 15}, {Stage::kImpl, "R-3", 1, 29}},
       ""},
      {"[sign_off2->R-1]", {{kSignOff, "R-1", 1, 1}}, ""},
      {"[review->R-1] [review->R-1] [manual->R-1]",
       {{kReview, "R-1", 1, 1}, {kManual, "R-1", 1, 29}},
       ""},
      {"[Review->R-1]",
       {},
       "the stage is written \"Review\"; stage words are lowercase, as in \"review\""},
      {"[SIGN_OFF2->R-1]",
       {},
       "the stage is written \"SIGN_OFF2\"; stage words are lowercase, as in \"sign_off2\""},
      {"[review -> R-1]", {}, "no blanks are allowed around \"->\""},
      {"[reveiw->R-1] [reviews->R-1] [sign_off->R-1] [xreview->R-1]", {}, ""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    const auto scan = scan_all(row.text, kProject);
    EXPECT_EQ(row.tags, scan.tags);
    if (row.reason.empty()) {
      EXPECT_TRUE(scan.malformed.empty());
    } else {
      ASSERT_EQ(1U, scan.malformed.size());
      EXPECT_EQ(row.reason, scan.malformed[0].reason);
    }
    // Without [stages] the words are no stage words: nothing tag-like but the built-ins.
    for (const Tag& tag : scan_all(row.text, kBuiltIns).tags) {
      EXPECT_EQ(Stage::kImpl, tag.stage);
    }
    // Even "[Review->R-1]" and "[review -> R-1]" give no report here: a word is judged for case
    // and blanks only if the table knows it.
    EXPECT_TRUE(scan_all(row.text, kBuiltIns).malformed.empty());
  }
}

TEST(Tags, LongMalformedTextIsShortened) {
  // The text has 9 + 100 + 1 = 110 characters. Its first 60, which are the opening and 51 of the
  // "x", are shown with "..." after them.
  const std::string text = "[impl -> " + std::string(100, 'x') + "]";
  const auto scan = scan_all(text);
  ASSERT_EQ(1U, scan.malformed.size());
  EXPECT_EQ(text.substr(0, 60) + "...", scan.malformed[0].text);
}

}  // namespace
}  // namespace tool
