/*
 * Checks that tags in roff count inside comments and ignored blocks but not in the text of the
 * page, with rows of source and expected tag@line.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

// Backslashes pair up from the left: two before a quote are an escaped backslash and a plain
// quote, while three leave \" to open a comment. An .ig block starts only at a line's beginning
// and as a whole word, and ends at ".." or with the text.
TEST(Roff, CommentsAndIgnoredBlocksCountThePageTextDoesNot) {
  check_rows(Language::kRoff,
             {
                 {".\\\" [impl->REQ-1]\n.TH FOO 3\n", "impl->REQ-1@1"},
                 {"'\\\" t [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {".TH FOO 3 \\\" [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"Some text \\\" [doc->REQ-1]\nmore text\n", "doc->REQ-1@1"},
                 {".SH NAME\nfoo \\- [impl->REQ-1] the page's own words\n", ""},
                 {".B \"[impl->REQ-1]\"\n", ""},
                 {"a \\\\\" [impl->REQ-1]\n", ""},
                 {"a \\\\\\\" [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"\\# [impl->REQ-1]\nx [impl->REQ-2]\n", "impl->REQ-1@1"},
                 {".ig\n[impl->REQ-1]\n..\n[impl->REQ-2]\n", "impl->REQ-1@2"},
                 {".  ig\n[impl->REQ-1]\n..\n", "impl->REQ-1@2"},
                 {"'ig\n[impl->REQ-1]\n..\n", "impl->REQ-1@2"},
                 {".igx\n[impl->REQ-1]\n..\n", ""},
                 {"x .ig\n[impl->REQ-1]\n", ""},
                 {".ig\nnever ended [impl->REQ-1]\n", "impl->REQ-1@2"},
                 {".\\\" [impl -> later]\n", "malformed@1"},
                 {".\\\" [impl->REQ-1]\r\n.\\\" [unit->REQ-2]\r\n", "impl->REQ-1@1 unit->REQ-2@2"},
                 {"ends in a backslash \\", ""},
             });
}

}  // namespace
}  // namespace tool
