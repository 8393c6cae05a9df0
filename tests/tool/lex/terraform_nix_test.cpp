/*
 * Runs snippets of Terraform and Nix through check_rows, which compares the tags found, with their
 * lines, to a summary string. The rows put tag text in comments, where it counts, and in strings,
 * heredocs, paths and URIs, where it does not. check_rows also records the language as covered,
 * which a run of the whole binary demands.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

// Code inside "${...}" is read as code, so a comment there counts, and the quoted "}" in the third
// row must not close it; "$${" is an escape and opens nothing. A heredoc ends only at a line
// holding its word alone, and an unclosed one runs to the end of the text. An unclosed quoted
// string stops at its line's end.
TEST(TerraformLexer, ReadsCommentsAndSkipsTemplatesAndHeredocs) {
  check_rows(
      Language::kTerraform,
      {
          {"# [impl->REQ-1]\n// [impl->REQ-2]\n/* [unit->REQ-3] */",
           "impl->REQ-1@1 impl->REQ-2@2 unit->REQ-3@3"},
          {"url = \"https://x/#[impl->REQ-1]\" # [impl->REQ-2]", "impl->REQ-2@1"},
          {"a = \"${ f(\"}\") /* [impl->REQ-1] */ } # [impl->REQ-2]\"", "impl->REQ-1@1"},
          {"a = \"%{ if x }# [impl->REQ-1]%{ endif }\" # [impl->REQ-2]", "impl->REQ-2@1"},
          {"a = \"$${ # [impl->REQ-1] }\"", ""},
          {"a = <<EOT\n# [impl->REQ-1]\nEOT is not the end\nEOT\n# [impl->REQ-2]", "impl->REQ-2@5"},
          {"a = <<-EOT\n  ${x} // [impl->REQ-1]\n  EOT\n// [impl->REQ-2]", "impl->REQ-2@4"},
          {"a = <<EOT\n# [impl->REQ-1]", ""},
          {"a = \"x # [impl->REQ-1]\r\n# [impl->REQ-2]", "impl->REQ-2@2"},
      });
}

// Unlike Terraform's, a quoted string here goes on over line ends. In a string opened by two
// quotes, the escapes in the fourth row must not be taken for its end, while in "x''" the quotes
// belong to the name.
TEST(NixLexer, ReadsCommentsAndSkipsStringsPathsAndUris) {
  check_rows(Language::kNix,
             {
                 {"# [impl->REQ-1]\n/* [impl->REQ-2] */", "impl->REQ-1@1 impl->REQ-2@2"},
                 {"a = \"# [impl->REQ-1]\n/* [impl->REQ-2] */\"; # [impl->REQ-3]", "impl->REQ-3@2"},
                 {"a = \"${ b /* [impl->REQ-1] */ } $${ # [impl->REQ-2] }\";", "impl->REQ-1@1"},
                 {"a = ''\n  # [impl->REQ-1] ''$ ''' ''\\''\n  ${ x # [impl->REQ-2]\n }'';"
                  " # [impl->REQ-3]",
                  "impl->REQ-2@3 impl->REQ-3@4"},
                 // An unquoted URI holds "/*" as text; "//" is an operator.
                 {"src = https://x.org/*[impl->REQ-1]*/; # [impl->REQ-2]", "impl->REQ-2@1"},
                 {"a = b // { c = ./d/e; } /* [impl->REQ-1] */", "impl->REQ-1@1"},
                 // A URI's scheme starts at a letter after neither a name nor a scheme byte, and
                 // its ':' is followed by a URI byte.
                 {"a = x.b:c/*[impl->REQ-1]*/", ""},
                 {"a = _b:c/*[impl->REQ-1]*/", "impl->REQ-1@1"},
                 {"a = 1b:c/*[impl->REQ-1]*/", "impl->REQ-1@1"},
                 {"a = .b:c/*[impl->REQ-1]*/", "impl->REQ-1@1"},
                 {"a = b: /*[impl->REQ-1]*/", "impl->REQ-1@1"},
                 {"f = x: x; y = x'' /* [impl->REQ-1] */", "impl->REQ-1@1"},
                 {"a = ''\n# [impl->REQ-1]", ""},
                 {"a = \"x\r\n# [impl->REQ-1]\r\n\"; # [impl->REQ-2]", "impl->REQ-2@3"},
             });
}

}  // namespace
}  // namespace tool
