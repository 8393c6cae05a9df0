/*
 * Checks which tags the C lexer finds in comments and which it passes over in literals and code.
 * Each row pairs a source text with the tags expected from it, written as tag@line in the order
 * they stand, or an empty string for none. Many rows put a tag after a tricky construct, so that a
 * literal closed too late loses that tag and one closed too early lets in a tag from inside it.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

// The quote in '"' must not open a string, or the comment after it would be swallowed. Likewise
// quotes inside a comment open nothing, and comment marks inside prefixed strings stay text. A
// tag-shaped subscript such as a[impl->REQ-1] is code and does not count.
TEST(CLexer, CommentsCountLiteralsDoNot) {
  check_rows(
      Language::kC,
      {
          {"int x; // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"/* [impl->REQ-1]\n * [unit->REQ-2] */ int y;\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"/// [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"puts(\"// [impl->REQ-1]\");\n", ""},
          {"puts(u8\"[impl->REQ-1]\" L\"/*\" u\"x\" U\"*/\"); // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"char c = '\"'; // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"char q = '\\''; char r = u8'a'; wchar_t w = L'x'; // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"// a comment with \"quotes\" and 'apostrophes' [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"/* \"not a string\" [impl->REQ-1] */\n", "impl->REQ-1@1"},
          {"int a[impl->REQ-1];\np->next = 0;\n", ""},
      });
}

TEST(CLexer, RawStringsSpanLinesAndEndAtTheirDelimiter) {
  check_rows(
      Language::kC,
      {
          {"auto s = R\"(\n// [impl->REQ-1]\n)\";\n// [unit->REQ-2]\n", "unit->REQ-2@4"},
          {"auto s = R\"sql(a )\" // [impl->REQ-1]\n)sql\"; // [unit->REQ-2]\n", "unit->REQ-2@2"},
          {"auto s = u8R\"x(/*)x\"; auto t = LR\"(*/)\"; // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"auto s = R\"(never closed\n// [impl->REQ-1]\n", ""},
          // A space may not stand in a delimiter: this is R and a plain string.
          {"R\"a b(\"; // [impl->REQ-1]\n", "impl->REQ-1@1"},
          // A prefix inside a longer identifier ('$' and digits included) opens no raw string.
          {"x$R\"(a\n// [impl->REQ-1]\n)\";\n", "impl->REQ-1@2"},
          {"x1R\"(a\n// [impl->REQ-1]\n)\";\n", "impl->REQ-1@2"},
      });
}

TEST(CLexer, SplicesSeparatorsAndHeaderNames) {
  check_rows(
      Language::kC,
      {
          {"// a comment \\\n   [impl->REQ-1] goes on here\nint x; [unit->REQ-2]\n",
           "impl->REQ-1@2"},
          {"// a comment \\\r\n[impl->REQ-1]\r\nint x;\r\n", "impl->REQ-1@2"},
          {"// a comment \\\r[impl->REQ-1]\r", "impl->REQ-1@2"},
          {"const char* s = \"a \\\n// [impl->REQ-1]\";\n// [unit->REQ-2]\n", "unit->REQ-2@3"},
          {"int n = 1'000'000; // [impl->REQ-1]\nint m = 0x1'F; // [unit->REQ-2]\n",
           "impl->REQ-1@1 unit->REQ-2@2"},
          {"double d = 1.5e+3'0; /* [impl->REQ-1] */\n", "impl->REQ-1@1"},
          {"#include <a//b.h> [impl->REQ-1]\n#  import <x/*y.h>\nint z; // [unit->REQ-2]\n",
           "unit->REQ-2@3"},
          {"#include \"a.h\" // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"if (a < b) x = 1; // [impl->REQ-1]\n", "impl->REQ-1@1"},
      });
}

// Ending an unclosed quote at its line keeps one stray apostrophe, as in "#error don't", from
// hiding all later comments. An unclosed block comment is still a comment, so its tags count.
TEST(CLexer, UnclosedConstructsAndRelatives) {
  check_rows(Language::kC,
             {
                 // An unclosed string or character literal ends at its line.
                 {"puts(\"abc;\n// [impl->REQ-1]\n", "impl->REQ-1@2"},
                 {"#error don't do this\n// [impl->REQ-1]\n", "impl->REQ-1@2"},
                 {"/* [impl->REQ-1]", "impl->REQ-1@1"},
                 {"// [impl->REQ-1]", "impl->REQ-1@1"},
                 {"x = 1 / 2; y = '", ""},
                 // Objective-C strings, Solidity and protobuf single-quoted strings.
                 {"NSString* s = @\"// [impl->REQ-1]\"; // [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"string s = 'http://x.org/[impl->REQ-1]'; // [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"#import <Foundation/Foundation.h>\n/// [impl->REQ-1]\n", "impl->REQ-1@2"},
             });
}

}  // namespace
}  // namespace tool
