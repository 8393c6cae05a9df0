/*
 * Checks that the CSS lexer finds tags in block and line comments but not in strings or unquoted
 * urls.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

TEST(CssLexer, ReadsCommentsAndSkipsStringsAndUrls) {
  check_rows(
      Language::kCss,
      {
          {"/* [impl->REQ-1] */ a { color: red; }", "impl->REQ-1@1"},
          {"// [impl->REQ-1] (SCSS, Less)\n$x: 1;", "impl->REQ-1@1"},
          {"a { content: \"// [impl->REQ-1]\"; b: '/* [impl->REQ-2] */'; }", ""},
          {"a { content: \"\\\"\"; } /* [impl->REQ-1] */", "impl->REQ-1@1"},
          // An unquoted url holds "//" and "/*" as text.
          {"a { background: url(http://x/[impl->REQ-1]); } /* [impl->REQ-2] */", "impl->REQ-2@1"},
          {"@import URL( //cdn/x/*[impl->REQ-1].css );", ""},
          {"a { background: url(\"x\") } // [impl->REQ-1]", "impl->REQ-1@1"},
          {"a { b: my-url(1) } // [impl->REQ-1]", "impl->REQ-1@1"},
          {"a { content: \"x // [impl->REQ-1]\r\n} // [impl->REQ-2]", "impl->REQ-2@2"},
          {"/* [impl->REQ-1]", "impl->REQ-1@1"},
      });
}

}  // namespace
}  // namespace tool
