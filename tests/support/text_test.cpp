/*
 * Passes byte strings to text_form and compares the result with the expected UTF-8 text. Valid
 * sequences, NUL and line ends must come through unchanged, while invalid bytes turn into U+FFFD,
 * written here as EF BF BD. The rows differ mainly in how many replacements a broken sequence
 * yields.
 */
#include "support/text.h"

#include <string_view>

#include <gtest/gtest.h>

namespace support {
namespace {

using namespace std::string_view_literals;

// One U+FFFD per maximal invalid subpart, as Unicode's "substitution of maximal
// subparts" practice counts them.
TEST(TextForm, ReplacesEachMaximalInvalidSubpart) {
  struct Row {
    std::string_view name;
    std::string_view bytes;
    std::string_view text;
  };

  // A cut-off sequence that could still have become valid counts once: E2 82 gives one
  // replacement. Where the second byte is already out of range, every byte counts by itself: after
  // E0 it must be at least A0, so E0 80 AF gives three. The same goes for ED A0 and F4 90. The
  // suffix sv keeps the NUL, and literals are split before b, c and d because these would be read
  // as hex digits of the escape.
  const Row rows[] = {
      {"empty", "", ""},
      {"ascii with line ends", "a\tb\r\nc\n", "a\tb\r\nc\n"},
      {"nul kept", "a\0b"sv, "a\0b"sv},
      {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"edges of the ranges", "\xC2\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF",
       "\xC2\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF"},
      {"lone 0xFF", "\xFF", "\xEF\xBF\xBD"},
      {"0xFF amid text", "bad \xFF byte\n", "bad \xEF\xBF\xBD byte\n"},
      {"two 0xFF", "\xFF\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"lone continuation bytes", "\x80\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"truncated two-byte at end", "a\xC3", "a\xEF\xBF\xBD"},
      {"truncated three-byte at end", "\xE2\x82", "\xEF\xBF\xBD"},
      {"truncated three-byte before ascii", "\xE2\x82z", "\xEF\xBF\xBDz"},
      {"truncated four-byte at end", "\xF0\x9F\x98", "\xEF\xBF\xBD"},
      {"truncated four-byte before a valid one", "\xF0\x9F\xF0\x9F\x98\x80",
       "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"overlong two-byte", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong three-byte", "\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong four-byte", "\xF0\x80\x80\xAF",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"lead byte F5", "\xF5\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      // The example of the Unicode standard, chapter 3: a, 3 x FFFD, b, FFFD, c,
      // 2 x FFFD, d.
      {"unicode example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"
       "c\xEF\xBF\xBD\xEF\xBF\xBD"
       "d"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(text_form(row.bytes), row.text);
  }
}

}  // namespace
}  // namespace support
