/*
 * Checks the Go lexer on comments, interpreted and raw strings, and runes.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

TEST(GoLexer, CommentsCountLiteralsDoNot) {
  check_rows(
      Language::kGo,
      {
          {"x := 1 // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"/* [impl->REQ-1]\n[unit->REQ-2] */\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"s := \"// [impl->REQ-1]\"\n", ""},
          {"s := \"a \\\" /* [impl->REQ-1]\" // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"s := `\n// [impl->REQ-1]\n/* */` // [unit->REQ-2]\n", "unit->REQ-2@3"},
          // A raw string knows no escapes: the backslash does not hide the closing backtick.
          {"s := `C:\\` // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"r := '\"'; q := '\\''; x := '\\x41'; u := '`' // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"// it's a `comment` with \"quotes\" [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"s := \"unclosed\n// [impl->REQ-1]\n", "impl->REQ-1@2"},
          {"s := `unclosed\n// [impl->REQ-1]\n", ""},
          {"/* unclosed [impl->REQ-1]", "impl->REQ-1@1"},
          {"s := \"a\"\r\n// [impl->REQ-1]\r\n", "impl->REQ-1@2"},
      });
}

}  // namespace
}  // namespace tool
