/*
 * Checks the Java, Kotlin, Scala and Groovy lexers, which look alike but differ in nesting,
 * escapes and holes. The same text can therefore give different tags: the end of a triple-quoted
 * string after a backslash is one such case. Rows pair a source with its expected tags as
 * kind->id@line.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

TEST(JavaLexer, ReadsCommentsAndSkipsStringsCharsAndTextBlocks) {
  check_rows(Language::kJava,
             {
                 {"// [impl->REQ-1]\n/* [unit->REQ-2] */", "impl->REQ-1@1 unit->REQ-2@2"},
                 {"/** doc\n * [impl->REQ-1]\n */", "impl->REQ-1@2"},
                 {"String s = \"http://x/[impl->REQ-1]\";", ""},
                 {"String s = \"a\\\" // [impl->REQ-1]\";", ""},
                 {"char c = '\"'; // [impl->REQ-1]", "impl->REQ-1@1"},
                 {"char c = '\\''; // [impl->REQ-1]", "impl->REQ-1@1"},
                 {"String t = \"\"\"\n  // [impl->REQ-1]\n  \\\"\"\"\n  \"\"\"; // [impl->REQ-2]",
                  "impl->REQ-2@4"},
                 // Block comments do not nest: the first "*/" ends this one.
                 {"/* /* */ [impl->REQ-1] */", ""},
                 {"/* [impl->REQ-1]\r\n[impl->REQ-2]", "impl->REQ-1@1 impl->REQ-2@2"},
                 {"s = \"open // [impl->REQ-1]\r\n// [impl->REQ-2]", "impl->REQ-2@2"},
                 {"s = \"\"\"\n// [impl->REQ-1]", ""},
             });
}

TEST(KotlinLexer, ReadsTemplatesHolesAndNestedComments) {
  check_rows(Language::kKotlin,
             {
                 {"/* a /* b */ [impl->REQ-1] */ // [impl->REQ-2]", "impl->REQ-1@1 impl->REQ-2@1"},
                 {"val s = \"$x // [impl->REQ-1]\"", ""},
                 {"val s = \"${f(\"}\") /* [impl->REQ-1] */} // [impl->REQ-2]\"", "impl->REQ-1@1"},
                 {"val s = \"${ mapOf(1 to 2).map { it } } x\" // [impl->REQ-1]", "impl->REQ-1@1"},
                 {"val r = \"\"\"\n// [impl->REQ-1] \\\"\"\"\n// [impl->REQ-2]", "impl->REQ-2@3"},
                 {"val r = \"\"\"a\"\"\"\" // [impl->REQ-1]", "impl->REQ-1@1"},
                 {"val r = \"\"\"\n${ \"\"\"x\"\"\" /* [impl->REQ-1] */ }\n// [unit->REQ-2]\"\"\"",
                  "impl->REQ-1@2"},
                 {"val c = '\"' // [impl->REQ-1]", "impl->REQ-1@1"},
                 {"/* /* [impl->REQ-1] */\n// [impl->REQ-2]", "impl->REQ-1@1 impl->REQ-2@2"},
                 {"fun `it's \"done\"`() {} // [impl->REQ-1]", "impl->REQ-1@1"},
             });
}

// Holes exist only in prefixed strings: "${x}" is plain text, while s"${...}" holds code. There $$
// and $" are escapes, so the quote after $ does not close the string. A two-byte UTF-8 character
// must pass as one character literal, while 'sym, '{ and '[ have no closing quote and open
// nothing.
TEST(ScalaLexer, ReadsInterpolationAndTellsCharsFromSymbols) {
  check_rows(Language::kScala,
             {
                 {"/* /* */ [impl->REQ-1] */", "impl->REQ-1@1"},
                 {"val s = \"${x} // [impl->REQ-1]\"", ""},
                 {"val s = s\"a ${ b /* [impl->REQ-1] */ } // [impl->REQ-2]\"", "impl->REQ-1@1"},
                 {"val s = s\"$$ $\" // [impl->REQ-1]\" // [impl->REQ-2]", "impl->REQ-2@1"},
                 {"val r = raw\"\"\"\n// [impl->REQ-1]\"\"\"\" // [impl->REQ-2]", "impl->REQ-2@2"},
                 {"val c = '\"' // [impl->REQ-1]", "impl->REQ-1@1"},
                 {"val c = '\\'' // [impl->REQ-1]", "impl->REQ-1@1"},
                 {"val c = '\xc3\xa9' // [impl->REQ-1]", "impl->REQ-1@1"},
                 {"val k = 'sym; val s = \"x // [impl->REQ-1]\"", ""},
                 {"def f = '{ g('[T]) } // [impl->REQ-1]", "impl->REQ-1@1"},
                 {"val `don't` = 1 // [impl->REQ-1]", "impl->REQ-1@1"},
             });
}

// In $/.../$ both $$ and $/ are escapes: $//$ is read as an escaped slash followed by the closing
// /$. In the ~/.../ pattern \/ does not close, so the // it spells starts no comment.
TEST(GroovyLexer, ReadsEveryStringFormAndSlashyPatterns) {
  check_rows(Language::kGroovy,
             {
                 {"#!/usr/bin/env groovy\n// [impl->REQ-1]", "impl->REQ-1@2"},
                 {"def a = 'http://x [impl->REQ-1]'", ""},
                 {"def a = \"${ x /* [impl->REQ-1] */ } // [impl->REQ-2]\"", "impl->REQ-1@1"},
                 {"def a = '''\n// [impl->REQ-1]\n''' // [impl->REQ-2]", "impl->REQ-2@3"},
                 {"def a = \"\"\"\n// [impl->REQ-1]\n\"\"\" // [impl->REQ-2]", "impl->REQ-2@3"},
                 {"def p = ~/https?:\\/\\/x [impl->REQ-1]/ // [impl->REQ-2]", "impl->REQ-2@1"},
                 {"def p = $/a/b // [impl->REQ-1] $$ $//$ // [impl->REQ-2]", "impl->REQ-2@1"},
                 // After a value a slash divides.
                 {"def q = a / b // [impl->REQ-1]\ndef r = (c) / 2 // [impl->REQ-2]",
                  "impl->REQ-1@1 impl->REQ-2@2"},
                 {"/* [impl->REQ-1] */", "impl->REQ-1@1"},
                 {"def a = '// [impl->REQ-1]\n// [impl->REQ-2]", "impl->REQ-2@2"},
             });
}

}  // namespace
}  // namespace tool
