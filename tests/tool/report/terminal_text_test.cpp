#include "tool/report/terminal_text.h"

#include <string_view>

#include <gtest/gtest.h>

namespace tool {
namespace {

TEST(TerminalText, EveryControlIsWrittenAsAnEscape) {
  struct Row {
    std::string_view raw;
    std::string_view shown;
  };

  const Row kRows[] = {
      {"src/login.rs", "src/login.rs"},
      // Colour, clear the screen, retitle the window (OSC ... BEL).
      {"a\x1b[31mred\x1b[0m", "a\\x1b[31mred\\x1b[0m"},
      {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
      // A carriage return would overwrite the line's start; a line end would start a line
      // that reads as a finding of its own.
      {"ok\rsrc/a.rs:1:1: error: fake", "ok\\rsrc/a.rs:1:1: error: fake"},
      {"one\ntwo\tthree", "one\\ntwo\\tthree"},
      {std::string_view("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7f"},
      // C1 controls: CSI (U+009B) and NEL (U+0085), which some terminals obey.
      {"\xC2\x9B"
       "31m",
       "\\u{9b}31m"},
      {"\xC2\x85", "\\u{85}"},
      // No-break space and other text past the C1 range stay as they are.
      {"caf\xC3\xA9 \xC2\xA0 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xC2\xA0 \xF0\x9F\x98\x80"},
      // Invalid UTF-8, a C1 control's lead byte alone among them.
      {"caf\xE9.rs \xC2", "caf\xEF\xBF\xBD.rs \xEF\xBF\xBD"},
      {"\xC0\x9B", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.shown);
    EXPECT_EQ(row.shown, terminal_text(row.raw));
  }
}

}  // namespace
}  // namespace tool
