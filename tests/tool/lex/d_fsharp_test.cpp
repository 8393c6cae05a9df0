/*
 * Checks the D and F# lexers, which share nested comments and strings that span lines. Rows pair a
 * source with its expected tags as kind->id@line, and an empty string expects none.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

TEST(DLexer, CommentsCountStringsDoNot) {
  check_rows(Language::kD,
             {
                 {"int x; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"/* [impl->REQ-1] /* */ [unit->REQ-2]\n", "impl->REQ-1@1"},
                 {"/+ outer /+ inner +/ [impl->REQ-1] +/ [unit->REQ-2]\n", "impl->REQ-1@1"},
                 {"/+ /* +/ [impl->REQ-1]\n", ""},
                 {"/+ unclosed /+ +/\n[impl->REQ-1]", "impl->REQ-1@2"},
                 {"auto s = \"a\n// [impl->REQ-1]\n\"; // [unit->REQ-2]\n", "unit->REQ-2@3"},
                 {"auto s = \"\\\" // [impl->REQ-1]\"c; // [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"auto s = `C:\\` ~ r\"C:\\\"; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"auto s = `\n/* [impl->REQ-1] */`; auto h = x\"0A // [unit->REQ-2]\";\n", ""},
                 {"char c = '\"'; char q = '\\''; // [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"auto s = \"unclosed\n// [impl->REQ-1]\n", ""},
                 {"int x;\r\n// [impl->REQ-1]\r\n", "impl->REQ-1@2"},
             });
}

TEST(DLexer, DelimitedAndTokenStrings) {
  check_rows(
      Language::kD,
      {
          {"auto s = q\"(a (// [impl->REQ-1]) b)\"; // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"auto s = q\"[a]\" ~ q\"{b}\" ~ q\"<c>\"; // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"auto s = q\"/ // [impl->REQ-1] /\"; // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"auto s = q\"EOS\n// [impl->REQ-1]\nEOSX\"\nEOS\";\n// [unit->REQ-2]\n",
           "unit->REQ-2@5"},
          {"auto s = q{ int x; /* [impl->REQ-1] */ { } }; // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"void main() {} // [impl->REQ-1]\n__EOF__\n// [unit->REQ-2]\n", "impl->REQ-1@1"},
      });
}

// Strings are read inside comments too, so the *) in "*)" does not close one. In @"" strings a
// backslash is text and a doubled quote stands for one quote.
TEST(FSharpLexer, CommentsCountStringsDoNot) {
  check_rows(
      Language::kFSharp,
      {
          {"let x = 1 // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"/// [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"(* [impl->REQ-1]\n   [unit->REQ-2] *)\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"(* outer (* inner *) [impl->REQ-1] *) [unit->REQ-2]\n", "impl->REQ-1@1"},
          {"(* a string \"*)\" stays in the comment [impl->REQ-1] *)\n", "impl->REQ-1@1"},
          {"(* unclosed\n[impl->REQ-1]", "impl->REQ-1@2"},
          {"let s = \"a\n// [impl->REQ-1]\n\" // [unit->REQ-2]\n", "unit->REQ-2@3"},
          {"let s = \"\\\" (* [impl->REQ-1]\" // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"let s = @\"C:\\\" // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"let s = @\"say \"\"hi\"\" // [impl->REQ-1]\" // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"let s = \"\"\"a \"quoted\" // [impl->REQ-1]\n\"\"\" // [unit->REQ-2]\n",
           "unit->REQ-2@2"},
          {"let s = $\"{x} // [impl->REQ-1]\" // [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"let s = \"unclosed\n// [impl->REQ-1]\n", ""},
          {"let x = 1\r\n// [impl->REQ-1]\r\n", "impl->REQ-1@2"},
      });
}

// (*) is an operator: inside a comment it neither adds a level nor closes one. A quote starts a
// character only where one fits, so 'T and x' open nothing. In the last row '"' must be read as a
// character, or its quote would start a string and hide the closing *).
TEST(FSharpLexer, OperatorsCharactersAndTypeParameters) {
  check_rows(
      Language::kFSharp,
      {
          {"let product = List.fold (*) 1 xs // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"(* fold with (*) here [impl->REQ-1] *) [unit->REQ-2]\n", "impl->REQ-1@1"},
          {"let c = '\"' // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"let q = '\\'' in let a = 'a' // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"let f (x: 'T) (y: 'a list) = x // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"let x' = 1 in let y'' = x' // [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"(* a '\"' char [impl->REQ-1] *) // [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@1"},
      });
}

}  // namespace
}  // namespace tool
