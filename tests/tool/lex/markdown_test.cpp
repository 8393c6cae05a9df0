/*
 * Checks that tags in Markdown prose and HTML comments count, while those in fenced blocks,
 * indented code and code spans do not. Unlike in source code, plain text is where a tag is
 * expected, so the tests are mostly about finding where code starts and ends. Rows pair a text
 * with its expected tags as kind->id@line.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

// A closing fence needs the same character, at least the opening length, and nothing after it: ```
// does not close ````, nor does "``` not a close". A backtick later in the opening line means it
// is no fence. The end of a quote also ends a fence opened inside it.
TEST(Markdown, FencedCodeBlocks) {
  check_rows(
      Language::kMarkdown,
      {
          {"```\n[doc->REQ-1]\n```\n[doc->REQ-2]\n", "doc->REQ-2@4"},
          {"````\n```\n[doc->REQ-1]\n````\n", ""},
          {"~~~\n```\n[doc->REQ-1]\n~~~\n[doc->REQ-2]\n", "doc->REQ-2@5"},
          {"```\n[doc->REQ-1]\n``` not a close\n[doc->REQ-2]\n```\n[doc->REQ-3]\n", "doc->REQ-3@6"},
          {"   ```\n[doc->REQ-1]\n   ```\n", ""},
          {"```\n<!-- [doc->REQ-1] -->\n```\n", ""},
          {"Text\n```js\n[doc->REQ-1]\n```\n", ""},
          {"``` a ` b\n[doc->REQ-1]\n", "doc->REQ-1@2"},
          {"```\nnever closed\n[doc->REQ-1]\n", ""},
          {"```\r\n[doc->REQ-1]\r\n```\r\n[doc->REQ-2]\r\n", "doc->REQ-2@4"},
          {"> Quote [doc->REQ-1]\n> ```\n> [doc->REQ-2]\n> ```\n> after [doc->REQ-3]\n",
           "doc->REQ-1@1 doc->REQ-3@5"},
          {"> ```\n> [doc->REQ-1]\n\nThe quote and its fence ended [doc->REQ-2]\n", "doc->REQ-2@4"},
      });
}

// Four columns make code only past the enclosing text and not inside a paragraph. Under "- item"
// text starts at column 2, so 6 blanks make code; under "1. item" it starts at 3, so 4 blanks are
// still a paragraph.
TEST(Markdown, IndentedCodeBlocks) {
  check_rows(
      Language::kMarkdown,
      {
          {"Text\n\n    [doc->REQ-1]\n\n    more\nBack [doc->REQ-2]\n", "doc->REQ-2@6"},
          {"\t[doc->REQ-1]\n", ""},
          {"A paragraph\n    goes on [doc->REQ-1]\n", "doc->REQ-1@2"},
          {"- item\n\n  [doc->REQ-1] continues the item\n\n      [doc->REQ-2]\n", "doc->REQ-1@3"},
          {"1. item\n\n    [doc->REQ-1] a paragraph of the item\n", "doc->REQ-1@3"},
          {"- item\n\nOut of the list\n\n    [doc->REQ-1]\n", ""},
          {"# Title\n    [doc->REQ-1]\n", ""},
          {">     [doc->REQ-1]\n> > text [doc->REQ-2]\n", "doc->REQ-2@2"},
      });
}

// A list item's blocks are indented to its text: a fence, a heading, a nested list or a
// paragraph there is what it would be at the margin, and only four columns more make code.
TEST(Markdown, BlocksInsideListItems) {
  check_rows(
      Language::kMarkdown,
      {
          {"* item\n\n    ```sh\n    [doc->REQ-1]\n   ```\n\n    After [doc->REQ-2]\n",
           "doc->REQ-2@7"},
          {"* item\n\n    ```\n    [doc->REQ-1]\n\n    [doc->REQ-2]\n", ""},
          {"- a\n\n  ```\n  code\n\nOut [doc->REQ-1]\n```\n[doc->REQ-2]\n", "doc->REQ-1@6"},
          {"* item\n\n    * nested\n\n      Nested text [doc->REQ-1]\n\n          [doc->REQ-2]\n",
           "doc->REQ-1@5"},
          {"* item\n\n    Text of the item [doc->REQ-1]\n\n      code [doc->REQ-2]\n",
           "doc->REQ-1@3"},
          {"1. item\n   - nested\n\n     text [doc->REQ-1]\n\n   back [doc->REQ-2]\n\n       "
           "[doc->REQ-3]\n",
           "doc->REQ-1@4 doc->REQ-2@6"},
          {"- item\n\n  ## Heading [doc->REQ-1]\n      [doc->REQ-2]\n", "doc->REQ-1@3"},
          {"1. item\n\n   ```\n   > [doc->REQ-1]\n   ```\n   After [doc->REQ-2]\n", "doc->REQ-2@6"},
      });
}

// A span closes at a run of backticks as long as its opening one; without such a run in the
// paragraph, the backticks are text. Whichever of a span or a comment opens first wins: <!-- in
// backticks opens no comment, and backticks or fences inside a comment hide nothing. Before a span
// \` is a plain backtick, but inside one the backslash is text, so `a\` is closed.
TEST(Markdown, CodeSpansAndHtmlComments) {
  check_rows(
      Language::kMarkdown,
      {
          {"Use `[doc->REQ-1]` or ``a ` [doc->REQ-2]`` here [doc->REQ-3]\n", "doc->REQ-3@1"},
          {"``` not closed [doc->REQ-1]`\n", "doc->REQ-1@1"},
          {"A `span\n[doc->REQ-1] across` lines [doc->REQ-2]\n", "doc->REQ-2@2"},
          {"A `span\n\n[doc->REQ-1] no: a blank line ends the paragraph`\n", "doc->REQ-1@3"},
          {"`<!--` [doc->REQ-1] `-->`\n", "doc->REQ-1@1"},
          {"<!-- `[doc->REQ-1]` -->\n", "doc->REQ-1@1"},
          {"<!--\n\n```\n[doc->REQ-1]\n\n-->\n`[doc->REQ-2]`\n", "doc->REQ-1@4"},
          {"<!-- a\n--> [doc->REQ-1] `[doc->REQ-2]`\n", "doc->REQ-1@2"},
          {"<!-- never closed\n```\n[doc->REQ-1]\n", "doc->REQ-1@3"},
          {"## Heading [doc->REQ-1]\n", "doc->REQ-1@1"},
          {"An escaped \\`quote [doc->REQ-1] and \\` [doc->REQ-2]\n", "doc->REQ-1@1 doc->REQ-2@1"},
          {"\\\\`[doc->REQ-1]` a backslash before a span [doc->REQ-2]\n", "doc->REQ-2@1"},
          {"`a\\` [doc->REQ-1] `[doc->REQ-2]`\n", "doc->REQ-1@1"},
      });
}

}  // namespace
}  // namespace tool
