/*
 * One table for TLA+, in which \* comments are read and (* *) comments are skipped along with
 * strings.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

// Block comments nest, so REQ-1 after the inner *) is still skipped. An open block hides the rest
// of the text, an open string just its line.
TEST(Tla, LineCommentsCountBlockCommentsAndStringsDoNot) {
  check_rows(
      Language::kTla,
      {
          {"\\* [impl->REQ-1]\nInit == x = 0 \\* [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"(* [impl->REQ-1] *) x == 1 \\* [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"(* a (* b *) [impl->REQ-1] *)\n", ""},
          {"(* \\* [impl->REQ-1]\n*)\n", ""},
          {"(* --algorithm a\nbegin\n  skip; \\* [impl->REQ-1]\nend algorithm; *)\n", ""},
          {"s == \"\\* [impl->REQ-1]\"\n", ""},
          {"s == \"a \\\" \\* [impl->REQ-1]\"\n", ""},
          {"s == \"(* \" \\* [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"(* never closed\n\\* [impl->REQ-1]\n", ""},
          {"s == \"never closed\n\\* [impl->REQ-1]\n", "impl->REQ-1@2"},
          {"x == 1\r\n\\* [impl->REQ-1]\r\n", "impl->REQ-1@2"},
      });
}

}  // namespace
}  // namespace tool
