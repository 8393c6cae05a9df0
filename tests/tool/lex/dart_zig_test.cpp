/*
 * Checks the Dart and Zig lexers on their comments and strings; rows pair a source with its
 * expected tags as kind->id@line.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

TEST(DartLexer, ReadsNestedCommentsAndSkipsEveryStringForm) {
  check_rows(
      Language::kDart,
      {
          {"// [impl->REQ-1]\n/// [impl->REQ-2]\n/* /* */ [unit->REQ-3] */",
           "impl->REQ-1@1 impl->REQ-2@2 unit->REQ-3@3"},
          {"var a = 'http://x/[impl->REQ-1]'; var b = \"// [impl->REQ-2]\";", ""},
          {"var a = 'it\\'s // [impl->REQ-1]'; // [impl->REQ-2]", "impl->REQ-2@1"},
          {"var a = '$x ${f('}') /* [impl->REQ-1] */} // [impl->REQ-2]';", "impl->REQ-1@1"},
          {"var a = '''\n// [impl->REQ-1]\n''' // [impl->REQ-2]", "impl->REQ-2@3"},
          {"var a = \"\"\"\n${x} // [impl->REQ-1]\n\"\"\"; // [impl->REQ-2]", "impl->REQ-2@3"},
          // Raw strings: no escapes, no holes.
          {"var a = r'\\' // [impl->REQ-1]", "impl->REQ-1@1"},
          {"var a = r'${ // [impl->REQ-1] }'", ""},
          {"var a = r\"\"\"\n// [impl->REQ-1]\"\"\" // [impl->REQ-2]", "impl->REQ-2@2"},
          {"var bar = 1; // [impl->REQ-1]", "impl->REQ-1@1"},
          {"var a = 'x // [impl->REQ-1]\r\n// [impl->REQ-2]", "impl->REQ-2@2"},
          {"var a = '''\n// [impl->REQ-1]", ""},
      });
}

TEST(ZigLexer, ReadsLineCommentsAndSkipsStrings) {
  check_rows(Language::kZig,
             {
                 {"// [impl->REQ-1]\n/// [impl->REQ-2]\n//! [impl->REQ-3]",
                  "impl->REQ-1@1 impl->REQ-2@2 impl->REQ-3@3"},
                 // No block comments in Zig.
                 {"const a = 1; /* [impl->REQ-1] */", ""},
                 {"const s = \"http://x [impl->REQ-1]\";", ""},
                 {"const c = '\"'; // [impl->REQ-1]", "impl->REQ-1@1"},
                 {"const m =\n    \\\\ http://x [impl->REQ-1]\n    \\\\ \"\n; // [impl->REQ-2]",
                  "impl->REQ-2@4"},
                 {"const s = \"a // [impl->REQ-1]\r\n// [impl->REQ-2]", "impl->REQ-2@2"},
             });
}

}  // namespace
}  // namespace tool
