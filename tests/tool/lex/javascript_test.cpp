/*
 * Checks the JavaScript lexer where it is hardest to tell code from text: template holes, and
 * slashes that may divide or open a pattern. Rows pair a source with its expected tags as
 * kind->id@line.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

// A backslash at the end of a line carries the string on to the next, so the tag there is text.
// Without one, an unclosed string ends at its line.
TEST(JavaScriptLexer, CommentsCountStringsDoNot) {
  check_rows(
      Language::kJavaScript,
      {
          {"const a = 1; // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"/** [impl->REQ-1]\n * [unit->REQ-2] */\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"const url = 'https://tracker.example.org/[impl->REQ-1]';\n", ""},
          {"const url = \"https://x.org/[impl->REQ-1]\"; // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"const s = 'it\\'s // [impl->REQ-1]'; // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"const s = 'a \\\n// [impl->REQ-1]'; // [unit->REQ-2]\n", "unit->REQ-2@2"},
          {"// it's \"quoted\" [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"const s = 'unclosed\n// [impl->REQ-1]\n", "impl->REQ-1@2"},
          {"#!/usr/bin/env node\n// [impl->REQ-1]\n", "impl->REQ-1@2"},
          {"let x: Array<string> = []; // [impl->REQ-1]\r\n", "impl->REQ-1@1"},
          {"/* unclosed\n[impl->REQ-1]", "impl->REQ-1@2"},
      });
}

// Holes and templates nest, so the lexer must know which level a } or a backtick closes. In the
// three-deep row, REQ-1 is text of the innermost template and REQ-2 a comment in the hole around
// it. The braces of {a: 1} must be paired, or the first } would end the hole early. An escaped \${
// opens none.
TEST(JavaScriptLexer, TemplateLiteralsHoldCodeInTheirHoles) {
  check_rows(
      Language::kJavaScript,
      {
          {"const t = `\n// [impl->REQ-1]\n`; // [unit->REQ-2]\n", "unit->REQ-2@3"},
          {"const t = `a ${x /* [impl->REQ-1] */} b`;\n", "impl->REQ-1@1"},
          {"const t = `a ${ f(x) // [impl->REQ-1]\n} // [unit->REQ-2]`;\n", "impl->REQ-1@1"},
          {"const t = `${ '// [impl->REQ-1]' } ${\"[unit->REQ-2]\"}`;\n", ""},
          {"const t = `${ {a: 1}.a } // [impl->REQ-1]`; // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"const t = `1 ${ `2 ${ `3 // [impl->REQ-1]` /* [unit->REQ-2] */ }` } 4`;\n",
           "unit->REQ-2@1"},
          {"const t = `\\${ // [impl->REQ-1] }\\``; // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"const t = `unclosed ${ x }\n// [impl->REQ-1]\n", ""},
          {"const t = `unclosed ${ x // [impl->REQ-1]\n", "impl->REQ-1@1"},
          // After the template, a '/' divides.
          {"const n = `${a}` / 2; // [impl->REQ-1]\n", "impl->REQ-1@1"},
      });
}

// What stands before a slash decides: after a name, ), ] or ++ it divides; after =, (, return,
// typeof or in it opens a pattern. A keyword after a dot, as in counts.in, is a plain name. Taking
// /'/ for a division would let its quote open a string and hide the comment. A slash inside [...]
// does not end the pattern.
TEST(JavaScriptLexer, RegularExpressionsOrDivision) {
  check_rows(Language::kJavaScript,
             {
                 {"const re = /[//] [impl->REQ-1]/g;\n", ""},
                 {"const re = /[/]\\/* [impl->REQ-1]/; // [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"if (/\\/*/.test(s)) {} // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"return /'/.test(s); // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"x = typeof /'/; y = a in /'/; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"const r = a / b; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"const r = (a + b) / 2 / c; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"const r = a[0] / b[1] / c; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"const r = i++ / 2; const s = 10 / 5 / 1; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"const r = this.#n / 2 / 3; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"const r = counts.in / total.of / 2; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"const s = x.replace(/'/g, '\"'); // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"}\n/\"/.test(s); // [impl->REQ-1]\n", "impl->REQ-1@2"},
                 // An unclosed regular expression ends at its line.
                 {"x = /abc\n// [impl->REQ-1]\n", "impl->REQ-1@2"},
             });
}

}  // namespace
}  // namespace tool
