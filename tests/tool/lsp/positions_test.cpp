/*
 * Checks the conversions between byte offsets in a text and the line and character positions an
 * editor sends, and the edits that rest on them. Characters are counted in UTF-16 or UTF-8 units
 * as the encoding says, so the sample line mixes widths to make the counts differ. LineIndex is
 * built from a text and queried with that same text; DocumentStore needs an open before changes.
 */
#include "tool/lsp/positions.h"

#include <string>

#include <gtest/gtest.h>

#include "tool/lsp/documents.h"

namespace tool::lsp {
namespace {

// "a", "é" (2 bytes), "😀" (4 bytes, a surrogate pair in UTF-16), "b".
constexpr std::string_view kLine =
    "a\xC3\xA9\xF0\x9F\x98\x80"
    "b";

TEST(Positions, UnitsOfEachEncoding) {
  struct Row {
    std::string_view text;
    std::size_t utf16;
    std::size_t utf8;
  };

  const Row rows[] = {{"", 0, 0},
                      {"abc", 3, 3},
                      {"\xC3\xA9", 1, 2},
                      {"\xF0\x9F\x98\x80", 2, 4},
                      {kLine, 5, 8},
                      // Bytes that are no UTF-8 count one each, as the editor shows U+FFFD.
                      {"\xFF\xFE", 2, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.utf16, units_in(row.text, PositionEncoding::kUtf16));
    EXPECT_EQ(row.utf8, units_in(row.text, PositionEncoding::kUtf8));
  }
}

// Results round down to a character's start: in UTF-8, unit 2 lies inside "é" (bytes 1 and 2) and
// gives 1, unit 5 lies inside the emoji (bytes 3 to 6) and gives 3.
TEST(Positions, UnitsToBytesNeverSplitACharacter) {
  struct Row {
    std::size_t units;
    PositionEncoding encoding;
    std::size_t bytes;
  };

  const Row rows[] = {
      {0, PositionEncoding::kUtf16, 0},
      {1, PositionEncoding::kUtf16, 1},
      {2, PositionEncoding::kUtf16, 3},
      // Between the two halves of the emoji's surrogate pair: before the emoji.
      {3, PositionEncoding::kUtf16, 3},
      {4, PositionEncoding::kUtf16, 7},
      {5, PositionEncoding::kUtf16, 8},
      // Past the end of the line: its end.
      {99, PositionEncoding::kUtf16, 8},
      {2, PositionEncoding::kUtf8, 1},
      {5, PositionEncoding::kUtf8, 3},
      {7, PositionEncoding::kUtf8, 7},
      {99, PositionEncoding::kUtf8, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << row.units << (row.encoding == PositionEncoding::kUtf8 ? " utf-8" : " utf-16"));
    EXPECT_EQ(row.bytes, bytes_for_units(kLine, row.units, row.encoding));
  }
}

// Columns start at 1 and count characters, not units: the emoji is one column, so "b" is column 4,
// at byte 7.
TEST(Positions, CharacterColumnsOfTagsToBytes) {
  EXPECT_EQ(0U, bytes_for_column(kLine, 1));
  EXPECT_EQ(1U, bytes_for_column(kLine, 2));
  EXPECT_EQ(3U, bytes_for_column(kLine, 3));
  EXPECT_EQ(7U, bytes_for_column(kLine, 4));
  EXPECT_EQ(8U, bytes_for_column(kLine, 40));
}

TEST(Positions, EveryLineEndEndsALine) {
  // By byte: a 0, \n 1, b 2, \r\n 3 and 4, c 5, \r 6, d 7. A "\r\n" is one line end, so there are
  // 4 lines, counted from 0.
  const std::string text = "a\nb\r\nc\rd";
  const LineIndex lines(text);
  ASSERT_EQ(4U, lines.line_count());
  EXPECT_EQ("b", lines.line_text(text, 1));
  EXPECT_EQ("c", lines.line_text(text, 2));
  EXPECT_EQ("d", lines.line_text(text, 3));
  EXPECT_EQ("", lines.line_text(text, 4));
  EXPECT_EQ(3U, lines.offset_of(text, {1, 1}, PositionEncoding::kUtf16));
  // A character past the end of "b" is its end, not the "\r\n" after it.
  EXPECT_EQ(3U, lines.offset_of(text, {1, 9}, PositionEncoding::kUtf16));
  EXPECT_EQ(text.size(), lines.offset_of(text, {9, 0}, PositionEncoding::kUtf16));
  EXPECT_EQ((TextPosition{2, 0}), lines.position_of(text, 5, PositionEncoding::kUtf16));
}

TEST(Positions, OffsetsAndPositionsRoundTrip) {
  const std::string text = std::string("x\n") + std::string(kLine) + "\n";
  const LineIndex lines(text);
  // These are character starts or line ends; bytes inside "é" or the emoji are left out, since
  // units inside a character round down.
  for (std::size_t offset : {0U, 2U, 3U, 5U, 9U, 10U}) {
    SCOPED_TRACE(offset);
    for (auto encoding : {PositionEncoding::kUtf16, PositionEncoding::kUtf8}) {
      EXPECT_EQ(offset, lines.offset_of(text, lines.position_of(text, offset, encoding), encoding));
    }
  }
  EXPECT_EQ((TextPosition{1, 4}), lines.position_of(text, 9, PositionEncoding::kUtf16));
  EXPECT_EQ((TextPosition{1, 7}), lines.position_of(text, 9, PositionEncoding::kUtf8));
}

TEST(Documents, ChangesApplyInOrderEachToTheTextBeforeIt) {
  DocumentStore store;
  store.open("u", std::string("// ") + std::string(kLine) + " [impl->X]\n", 1);
  // Replace "X" (after the emoji, 12 UTF-16 units in) by "REQ-1", then overlap that edit:
  // take back "1" and the "]" after it, and write "2]".
  store.change("u", 2,
               {{TextRange{{0, 16}, {0, 17}}, "REQ-1"}, {TextRange{{0, 20}, {0, 22}}, "2]"}},
               PositionEncoding::kUtf16);
  EXPECT_EQ(std::string("// ") + std::string(kLine) + " [impl->REQ-2]\n", store.find("u")->text);
  store.change("u", 3, {{std::nullopt, "whole\n"}}, PositionEncoding::kUtf16);
  EXPECT_EQ("whole\n", store.find("u")->text);
}

TEST(Documents, ALateChangeIsRefusedAndTheTextStays) {
  DocumentStore store;
  store.open("u", "abc", 5);
  // A version must be above the stored one, so 5 after 5 is refused; "v" was never opened and is
  // refused as well.
  EXPECT_THROW(store.change("u", 5, {{std::nullopt, "old"}}, PositionEncoding::kUtf16),
               std::invalid_argument);
  EXPECT_THROW(store.change("v", 6, {{std::nullopt, "x"}}, PositionEncoding::kUtf16),
               std::invalid_argument);
  EXPECT_EQ("abc", store.find("u")->text);
  EXPECT_EQ(5, store.find("u")->version);
}

}  // namespace
}  // namespace tool::lsp
