/*
 * Tables for Swift, checked as summaries of the tags found; the traps are holes in strings,
 * extended delimiters and the slash, which may start a regex or divide.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

// Parentheses are counted in a hole, and a string in it hides its own: in "\(f(g(1), ")"))" the
// quoted ) closes nothing. ##" closes at "## and not at "#. A single-line string left open ends
// with its line, CRLF included, while an open comment runs to the end of the text.
TEST(SwiftLexer, ReadsNestedCommentsAndSkipsStrings) {
  check_rows(
      Language::kSwift,
      {
          {"/* a /* b */ [impl->REQ-1] */ // [impl->REQ-2]", "impl->REQ-1@1 impl->REQ-2@1"},
          {"/// [impl->REQ-1]", "impl->REQ-1@1"},
          {"let s = \"http://x/[impl->REQ-1]\"", ""},
          {"let s = \"\\(a /* [impl->REQ-1] */) // [impl->REQ-2]\"", "impl->REQ-1@1"},
          {"let s = \"\\(f(g(1), \")\")) // [impl->REQ-1]\" // [impl->REQ-2]", "impl->REQ-2@1"},
          {"let m = \"\"\"\n// [impl->REQ-1]\n\"\"\" // [impl->REQ-2]", "impl->REQ-2@3"},
          // Extended delimiters: a lone quote and "\(" are text, "\#(" is a hole.
          {"let x = #\"a\" // [impl->REQ-1] \\(b)\"# // [impl->REQ-2]", "impl->REQ-2@1"},
          {"let x = #\"\\#(y /* [impl->REQ-1] */)\"# // [impl->REQ-2]",
           "impl->REQ-1@1 impl->REQ-2@1"},
          {"let x = ##\"\"# // [impl->REQ-1]\"## // [impl->REQ-2]", "impl->REQ-2@1"},
          {"let x = #\"\"\"\n\"\"\" // [impl->REQ-1]\n\"\"\"# // [impl->REQ-2]", "impl->REQ-2@3"},
          // Regex literals.
          {"let r = #/https?:// [impl->REQ-1]/# // [impl->REQ-2]", "impl->REQ-2@1"},
          {"let r = /\"[a-z]+/ // [impl->REQ-1]", "impl->REQ-1@1"},
          {"let q = a / b // [impl->REQ-1]", "impl->REQ-1@1"},
          {"#if DEBUG // [impl->REQ-1]\n#endif", "impl->REQ-1@1"},
          {"let s = \"a // [impl->REQ-1]\r\n// [impl->REQ-2]", "impl->REQ-2@2"},
          {"/* /* [impl->REQ-1] */", "impl->REQ-1@1"},
      });
}

}  // namespace
}  // namespace tool
