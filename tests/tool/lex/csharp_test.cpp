/*
 * Checks the C# lexer on comments, characters and the string forms, whose rules for quotes, line
 * ends and holes differ. Rows give a source and its expected tags as kind->id@line.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

TEST(CSharpLexer, ReadsCommentsAndSkipsEveryStringForm) {
  check_rows(Language::kCSharp,
             {
                 {"// [impl->REQ-1]\n/// <summary>[impl->REQ-2]</summary>\n/* [unit->REQ-3] */",
                  "impl->REQ-1@1 impl->REQ-2@2 unit->REQ-3@3"},
                 {"var s = \"http://x/[impl->REQ-1]\";", ""},
                 {"var c = '\"'; // [impl->REQ-1]", "impl->REQ-1@1"},
                 // Verbatim: "" is a quote, and the string spans lines.
                 {"var v = @\"C:\\\"\" // [impl->REQ-1]\n// [impl->REQ-2]\"; // [impl->REQ-3]",
                  "impl->REQ-3@2"},
                 // Raw: closes with as many quotes as opened it.
                 {"var r = \"\"\"\"\n\"\"\" // [impl->REQ-1]\n\"\"\"\"; // [impl->REQ-2]",
                  "impl->REQ-2@3"},
                 {"var r = \"\"\"a \"\" // [impl->REQ-1]\"\"\"; // [impl->REQ-2]", "impl->REQ-2@1"},
                 {"var e = \"\"; // [impl->REQ-1]", "impl->REQ-1@1"},
                 // Interpolation: holes hold code; "{{" is a brace.
                 {"var i = $\"{{ // [impl->REQ-1] }}\";", ""},
                 {"var i = $\"{x /* [impl->REQ-1] */} // [impl->REQ-2]\";", "impl->REQ-1@1"},
                 {"var i = $\"{f(\"}\")} // [impl->REQ-1]\"; // [impl->REQ-2]", "impl->REQ-2@1"},
                 {"var i = $@\"{x}\n// [impl->REQ-1]\"; var j = @$\"\"\" // [impl->REQ-2]\";", ""},
                 {"var i = $$\"\"\"\n{ // [impl->REQ-1] }\n{{ /* [impl->REQ-2] */ }}\n\"\"\"; "
                  "// [impl->REQ-3]",
                  "impl->REQ-2@3 impl->REQ-3@4"},
                 {"var @class = 1; // [impl->REQ-1]", "impl->REQ-1@1"},
                 {"var s = \"// [impl->REQ-1]\r\n// [impl->REQ-2]", "impl->REQ-2@2"},
                 {"var v = @\"\n// [impl->REQ-1]", ""},
                 {"/* [impl->REQ-1]", "impl->REQ-1@1"},
             });
}

}  // namespace
}  // namespace tool
