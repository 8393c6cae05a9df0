/*
 * Tables for YAML, where a # is text or comment depending on what stands before it, on open quotes
 * and on the indent of block scalars.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

// A quote inside a plain value opens no string, so the one in "it's" doesn't hide the comment.
TEST(Yaml, HashStartsACommentOnlyAtALineStartOrAfterABlank) {
  check_rows(Language::kYaml,
             {
                 {"# [impl->REQ-1]\nkey: value  # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
                 {"key: a#[impl->REQ-1]\n", ""},
                 {"url: http://x/#[impl->REQ-1]\n", ""},
                 {"- item\t# [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"list: [a, b] # [impl->REQ-1]\nmap: {a: 1}  # [impl->REQ-2]\n",
                  "impl->REQ-1@1 impl->REQ-2@2"},
                 {"title: it's done # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"a: 1\r\n# [impl->REQ-1]\r\n", "impl->REQ-1@2"},
             });
}

// In single quotes '' is one quote; in double quotes the backslash escapes. An open quote hides
// what follows until a --- line, which ends the document and the quote with it.
TEST(Yaml, QuotedScalarsAreTextAndMaySpanLines) {
  check_rows(
      Language::kYaml,
      {
          {"key: '# [impl->REQ-1]'\n", ""},
          {"key: \"# [impl->REQ-1]\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"key: 'it''s # [impl->REQ-1]' # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"key: \"a \\\" # [impl->REQ-1]\"\n", ""},
          {"key: \"first line\n  # [impl->REQ-1]\n  end\" # [unit->REQ-2]\n", "unit->REQ-2@3"},
          {"- 'a\n  # [impl->REQ-1]'\n- [\"b\n  # [impl->REQ-2]\", 'c']\n", ""},
          {"{\"a\":\"# [impl->REQ-1]\"}\n", ""},
          {"\"key # [impl->REQ-1]\": 1\n", ""},
          {"key: 'never closed\n# [impl->REQ-1]\n", ""},
          {"key: 'cut by a document end\n---\n# [impl->REQ-1]\n", "impl->REQ-1@3"},
      });
}

// Content lasts while lines are indented deeper than the parent key; blank lines don't end it.
// With |2 the indent is given, so "  text" still belongs although the line before has four blanks.
// After --- there is no parent, and content may start at column 0 until "...". A > followed by
// other words is no header.
TEST(Yaml, BlockScalarContentIsText) {
  check_rows(
      Language::kYaml,
      {
          {"run: |\n  # [impl->REQ-1]\n  make\n# [unit->REQ-2]\n", "unit->REQ-2@4"},
          {"description: >-  # [impl->REQ-1]\n  # [unit->REQ-2]\n", "impl->REQ-1@1"},
          {"steps:\n  - run: |\n      echo a\n\n      # [impl->REQ-1]\n    name: x # "
           "[unit->REQ-2]\n",
           "unit->REQ-2@6"},
          {"- |\n  # [impl->REQ-1]\n- b # [unit->REQ-2]\n", "unit->REQ-2@3"},
          {"key: |2\n    # [impl->REQ-1]\n  text\nnext: 1 # [unit->REQ-2]\n", "unit->REQ-2@4"},
          {"key: >+\n\n\n  # [impl->REQ-1]\n", ""},
          {"key: &anchor !!str |\n  # [impl->REQ-1]\n", ""},
          {"key: |\nnext: 1 # [impl->REQ-1]\n", "impl->REQ-1@2"},
          {"--- |\n# [impl->REQ-1]\n...\n# [unit->REQ-2]\n", "unit->REQ-2@4"},
          {"key: |\r\n  # [impl->REQ-1]\r\n# [unit->REQ-2]\r\n", "unit->REQ-2@3"},
          {"key: >not a header # [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"cmd: a | b # [impl->REQ-1]\n", "impl->REQ-1@1"},
      });
}

}  // namespace
}  // namespace tool
