/*
 * Runs scan_text over the generic languages and checks which tags count, on which line, and which
 * are reported as malformed. Most tests give rows of source and expected tag@line to check_rows,
 * one language at a time. The last test feeds random text to the lexer of every language in the
 * table and checks only that the reported lines exist.
 */
#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"
#include "tool/scan/scan.h"

namespace tool {
namespace {

TEST(ScanText, CLikeCommentsButNotStringsOrCode) {
  check_rows(Language::kCLike,
             {
                 {"// [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"class FooTest { /* [unit->REQ-1] */ }\n", "unit->REQ-1@1"},
                 {"/* [impl->REQ-1]\n   [unit->REQ-2] */\n", "impl->REQ-1@1 unit->REQ-2@2"},
                 {"export const foo = true; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"printf(\"[impl->REQ-1]\");\n", ""},
                 {"const char* s = \"// [impl->REQ-1]\";\n", ""},
                 {"const s = `\n// [impl->REQ-1]\n`;\n", ""},
                 {"int a[impl->REQ-1];\n", ""},
                 {"p->next = q->next; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"char c = '\"'; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"fn f<'a>(x: &'a str) {} // [impl->REQ-1] it's here\n", "impl->REQ-1@1"},
                 {"s = '[impl->REQ-1]';\n", ""},
                 // A quote closed on its line is a literal, a lone one an apostrophe.
                 {"const u = 'https://host/[impl->REQ-1]';\n", ""},
                 {"const u = 'https://host/x'; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"n = 1'000'000; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"label: 'outer loop {} // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"// [impl->REQ-1]\ndigraph { a -> b }\n", "impl->REQ-1@1"},
                 {"int unterminated = \"abc;\n// [impl->REQ-1]\n", "impl->REQ-1@2"},
             });
}

// A # right after $ is the shell's argument count and opens no comment. <# to #> is a block
// comment, as in PowerShell. The lone apostrophe in "it's done" opens no string.
TEST(ScanText, HashCommentsButNotQuotedStrings) {
  check_rows(Language::kHash,
             {
                 {"#!/bin/sh\n# [impl->REQ-1]\nmv -f \"$a\" \"$b\"\n", "impl->REQ-1@2"},
                 {"$x = 1 # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"echo \"# [impl->REQ-1]\"\n", ""},
                 {"echo '# [impl->REQ-1]'\n", ""},
                 {"n=$# [impl->REQ-1]\n", ""},
                 {"title: it's done # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"<#\n  [impl->REQ-1]\n#>\n", "impl->REQ-1@2"},
             });
}

// A triple-quoted string counts only as a docstring, with or without the r prefix. Assigned to a
// name, as SQL is, it is data and its tags are skipped.
TEST(ScanText, PythonCommentsAndDocstrings) {
  check_rows(Language::kPython,
             {
                 {"def in_docstring():\n    \"\"\"Implementation lives here.\n\n    [impl->REQ-1]\n"
                  "    \"\"\"\n    return True\n",
                  "impl->REQ-1@4"},
                 {"def f():\n    '''Doc.\n    [unit->REQ-1]\n    '''\n", "unit->REQ-1@3"},
                 {"def f():\n    r\"\"\"[unit->REQ-1]\"\"\"\n", "unit->REQ-1@2"},
                 {"x = 1  # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"x = \"[impl->REQ-1]\"\n", ""},
                 {"s = \"# [impl->REQ-1]\"\n", ""},
                 {"SQL = \"\"\"\n[impl->REQ-1]\n\"\"\"\n", ""},
                 {"x = '#'  # [impl->REQ-1]\n", "impl->REQ-1@1"},
             });
}

// Block comments are skipped and they nest: after "(* outer (* inner *)" the text is still inside
// the outer one, so the tag there does not count.
TEST(ScanText, TlaLineCommentsOnly) {
  check_rows(Language::kTla,
             {
                 {"---- MODULE Handoff ----\n(* [impl->REQ-1] not scanned in block comment *)\n"
                  "\\* [impl->REQ-1]\nPromote == ready = gen  \\* [impl->REQ-1]\n====\n",
                  "impl->REQ-1@3 impl->REQ-1@4"},
                 {"(* outer (* inner *) [impl->REQ-1] *)\n\\* [unit->REQ-1]\n", "unit->REQ-1@2"},
                 {"x == \"\\* [impl->REQ-1]\"\n", ""},
             });
}

TEST(ScanText, MarkdownProseAndCommentsButNotCode) {
  check_rows(
      Language::kMarkdown,
      {
          {"<!-- [doc->REQ-1] -->\n# Protocol\n", "doc->REQ-1@1"},
          {"Prose names [doc->REQ-1] too.\n", "doc->REQ-1@1"},
          {"# Pipeline\n\n```mermaid\ngraph LR\n  A[\"rgb24 -> yuv420p -> H.264\"] --> B\n```\n",
           ""},
          {"Use `[doc->REQ-1]` inline, or ``[impl -> x]``.\n", ""},
          {"```\n[doc->REQ-1]\n[impl -> not a tag]\n```\n", ""},
          {"~~~~\n[doc->REQ-1]\n~~~\n~~~~\nafter [doc->REQ-2]\n", "doc->REQ-2@5"},
          {"<!--\n```\n[doc->REQ-1]\n-->\n", "doc->REQ-1@3"},
          {"[doc->REQ-DEMO-04] [impl -> add the tag here]\n", "doc->REQ-DEMO-04@1 malformed@1"},
          {"A flow: a -> b -> c.\n", ""},
      });
}

TEST(ScanText, EveryLineEndCountsAndNoFinalNewlineIsNeeded) {
  check_rows(Language::kCLike, {
                                   {"a;\r\n// [impl->REQ-1]\r\n", "impl->REQ-1@2"},
                                   {"a;\r// [impl->REQ-1]\r", "impl->REQ-1@2"},
                                   {"a;\n\r\n\r// [impl->REQ-1]", "impl->REQ-1@4"},
                                   {"// [impl->REQ-1]", "impl->REQ-1@1"},
                                   {"/* never closed [impl->REQ-1]", "impl->REQ-1@1"},
                               });
}

// Broken sequences must neither stop the scan nor swallow what follows. In the second row \xc3
// wants a continuation byte but gets a parenthesis, and the tag on the next line is still found.
TEST(ScanText, InvalidUtf8IsReadAsBytes) {
  check_rows(Language::kCLike,
             {
                 {"\xff\xfe\x80 // caf\xc3 [impl->REQ-1] \xe2\x82\n", "impl->REQ-1@1"},
                 {"// \xc3(\n// [impl->REQ-2]\xff", "impl->REQ-2@2"},
             });
  // These three bytes encode a surrogate, which UTF-8 does not allow.
  check_rows(Language::kMarkdown, {{"\xed\xa0\x80 [doc->REQ-1]\n", "doc->REQ-1@1"}});
}

// Every lexer meets unclosed comments, stray quotes and cut-off tags in real files: none may
// read past the text or report a line the text does not have.
TEST(ScanText, AnyBytesAreSafe) {
  // The pieces are marks that open, close or escape something in one of the languages, plus parts
  // of tags, so random joins often leave constructs half open. The NUL needs an explicit length,
  // since a view made from the bare literal would be empty.
  constexpr std::string_view kPieces[] = {
      "/",      "*",    "\"",  "'",    "`",   "#",   "<",    "!",
      "-",      ">",    "[",   "]",    "(",   ")",   "\\",   "\r",
      "\n",     "~",    " ",   "impl", "doc", "R-1", "```",  "'''",
      "\"\"\"", "<!--", "-->", "\\*",  "(*",  "*)",  "\xff", std::string_view("\0", 1)};
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 random(1);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  // The length counts pieces, not bytes; 0 gives an empty text, which must scan too.
  std::uniform_int_distribution<std::size_t> length(0, 60);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (std::size_t n = length(random); n > 0; --n) {
      text += kPieces[piece(random)];
    }
    // This is an upper bound, not the exact count: \r\n is counted twice, so "a\r\nb" gives 3 for
    // its two lines. The 1 stands for the last line, which may have no line end.
    const auto lines = static_cast<std::size_t>(1 + std::count(text.begin(), text.end(), '\n') +
                                                std::count(text.begin(), text.end(), '\r'));
    for (const LanguageRow& row : languages()) {
      // Each text goes through every language, so marks foreign to a lexer are tried on it as
      // well.
      const TagScan scan = scan_text(row.language, text, StageTable());
      for (const auto& tag : scan.tags) {
        // Lines start at 1, so 0 would mean that a tag was found but never placed. The text is
        // printed on failure because it is the only record of the random input.
        ASSERT_GE(tag.line, 1U) << text;
        ASSERT_LE(tag.line, lines) << text;
      }
      for (const auto& malformed : scan.malformed) {
        ASSERT_LE(malformed.line, lines) << text;
      }
    }
  }
}

}  // namespace
}  // namespace tool
