/*
 * Checks which tags the PHP lexer finds as a text moves between HTML, PHP code, strings and
 * heredocs. Each row gives a source and its expected tags as tag@line, empty for none.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

TEST(PhpLexer, ReadsCommentsAndSkipsStringsAndHeredocs) {
  check_rows(
      Language::kPhp,
      {
          {"<?php\n// [impl->REQ-1]\n# [impl->REQ-2]\n/* [unit->REQ-3] */",
           "impl->REQ-1@2 impl->REQ-2@3 unit->REQ-3@4"},
          {"<?php\n#[Attribute] // [impl->REQ-1]\nclass A {}", "impl->REQ-1@2"},
          {"<?php $a = 'http://x/[impl->REQ-1]'; $b = \"# [impl->REQ-2]\";", ""},
          {"<?php $a = 'it\\'s // [impl->REQ-1]\n'; // [impl->REQ-2]", "impl->REQ-2@2"},
          {"<?php $a = \"{$x[\"}\"]} // [impl->REQ-1]\"; // [impl->REQ-2]", "impl->REQ-2@1"},
          {"<?php $a = \"{$f(/* [impl->REQ-1] */)} ${x} # [impl->REQ-2]\";", "impl->REQ-1@1"},
          {"<?php $a = `ls # [impl->REQ-1]`; # [impl->REQ-2]", "impl->REQ-2@1"},
          // Heredoc, quoted heredoc and nowdoc; the close may be indented.
          {"<?php $a = <<<EOT\n# [impl->REQ-1] {$x /* [impl->REQ-2] */}\nEOTX\n  EOT;\n"
           "# [impl->REQ-3]",
           "impl->REQ-2@2 impl->REQ-3@5"},
          {"<?php $a = <<<\"EOT\"\n// [impl->REQ-1]\nEOT;\n// [impl->REQ-2]", "impl->REQ-2@4"},
          {"<?php $a = <<<'EOT'\n// [impl->REQ-1] {$x // [impl->REQ-2]}\n    EOT, 1);\n"
           "// [impl->REQ-3]",
           "impl->REQ-3@4"},
          {"<?php $a = <<<EOT\n// [impl->REQ-1]", ""},
          // A "<<<" that opens no heredoc is code whole: its last '<' opens none either.
          {"<?php $a = <<<<EOT\n// [impl->REQ-1]\nEOT;", "impl->REQ-1@2"},
          {"<?php $a = 1 <<< 2; // [impl->REQ-1]", "impl->REQ-1@1"},
          // "?>" ends a line comment and the PHP code; the rest is HTML.
          {"<?php // [impl->REQ-1] ?> text [impl->REQ-2] <?php // [impl->REQ-3]",
           "impl->REQ-1@1 impl->REQ-3@1"},
          {"<?php /* ?> [impl->REQ-1] */", "impl->REQ-1@1"},
          {"<p>[impl->REQ-1]</p>\n<!-- [impl->REQ-2] -->\n<?= $x ?>", "impl->REQ-2@2"},
          {"<!-- [impl->REQ-1] <?php echo 1; ?> [impl->REQ-2] -->\n<!-- [impl->REQ-3]",
           "impl->REQ-1@1 impl->REQ-2@1 impl->REQ-3@2"},
          {"<?xml version=\"1.0\"?>\n<!-- [impl->REQ-1] -->", "impl->REQ-1@2"},
          {"<?PHP\r\n$a = 'x\r\n// [impl->REQ-1]';\r\n// [impl->REQ-2]", "impl->REQ-2@4"},
      });
}

}  // namespace
}  // namespace tool
