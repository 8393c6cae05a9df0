/*
 * Checks that the Rust lexer reads tags in comments, nested ones included, and skips those in
 * plain, byte, C and raw strings. Rows pair a source with its expected tag@line list, empty for
 * none.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

TEST(RustLexer, CommentsCountLiteralsDoNot) {
  check_rows(
      Language::kRust,
      {
          {"let x = 1; // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"/// [impl->REQ-1]\n//! [unit->REQ-2]\nfn f() {}\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"/* outer /* inner */ [impl->REQ-1] */ [unit->REQ-2]\n", "impl->REQ-1@1"},
          {"/* /* unclosed inner */\n[impl->REQ-1]", "impl->REQ-1@2"},
          {"let s = \"// [impl->REQ-1]\";\n", ""},
          {"let s = \"first line\n// [impl->REQ-1]\nlast\"; // [unit->REQ-2]\n", "unit->REQ-2@3"},
          {"let s = \"a \\\" // [impl->REQ-1]\";\n", ""},
          {"let b = b\"// [impl->REQ-1]\"; let c = c\"/*\"; // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"// \"quoted\" and 'a lifetime [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"let s = \"never closed\n// [impl->REQ-1]\n", ""},
      });
}

TEST(RustLexer, RawStrings) {
  check_rows(
      Language::kRust,
      {
          {"let s = r\"C:\\\"; // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"let s = r#\"a \"// [impl->REQ-1]\" b\"#; // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"let s = br##\"\n\"# // [impl->REQ-1]\n\"##; // [unit->REQ-2]\n", "unit->REQ-2@3"},
          {"let s = cr\"/*\"; // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"let r#type = 1; // [impl->REQ-1]\n", "impl->REQ-1@1"},
          // Only a whole word r, br or cr is a prefix: in a$r the quote opens a plain string,
          // whose \" is an escape.
          {"s = r\"\\\"// [impl->REQ-1]\n\";\n", "impl->REQ-1@1"},
          {"s = a$r\"\\\"// [impl->REQ-1]\n\";\n", ""},
          {"s = xbr\"\\\"// [impl->REQ-1]\n\";\n", ""},
          {"let s = r##\"never closed \"#\n// [impl->REQ-1]\n", ""},
      });
}

// A quote may start a lifetime, a label or a character. 'a and 'outer must not open a literal,
// while '"' must be taken whole, or its quote would open a string and hide the comment. The
// character written as \xc3\xa9 takes two bytes, so a character cannot be assumed to be one byte
// long.
TEST(RustLexer, LifetimesLabelsAndCharacters) {
  check_rows(
      Language::kRust,
      {
          {"fn f<'a>(x: &'a str) -> &'static str { x } // [impl->REQ-1] it's here\n",
           "impl->REQ-1@1"},
          {"'outer: loop { break 'outer; } // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"let c = '\"'; // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"let q = '\\''; let e = '\\u{1F600}'; let b = b'x'; // [impl->REQ-1]\n",
           "impl->REQ-1@1"},
          {"let u = '\xc3\xa9'; let s = \"// [impl->REQ-1]\"; // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"let c = '/'; let d = '*'; /* [impl->REQ-1] */\n", "impl->REQ-1@1"},
          {"#!/usr/bin/env run-cargo-script\n// [impl->REQ-1]\n", "impl->REQ-1@2"},
          {"#![allow(dead_code)] // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"let s = \"a\";\r\n// [impl->REQ-1]\r\n", "impl->REQ-1@2"},
      });
}

}  // namespace
}  // namespace tool
