/*
 * Checks that the Python lexer reports tags from comments and docstrings and from no other string.
 * The first test covers where strings end, the second where a string counts as a docstring, and
 * the third the near misses that must stay data. Expected results list each tag with its line.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

TEST(Python, CommentsButNotStrings) {
  check_rows(Language::kPython,
             {
                 {"# [impl->REQ-1]\nx = 1  # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
                 {"x = f'# [impl->REQ-1]'  # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"x = Rb\"# [impl->REQ-1]\" + rB'\\'# [impl->REQ-2]'\n", ""},
                 {"x = 'a \\\n# [impl->REQ-1]'\n", ""},
                 {"x = \"never closed\n# [impl->REQ-1]\n", "impl->REQ-1@2"},
                 {"x = '''never closed\n# [impl->REQ-1]\n", ""},
                 {"x = 1\r\n# [impl->REQ-1]\r\n", "impl->REQ-1@2"},
             });
}

// Comments and blank lines may precede a docstring. The colon that opens a body is the one outside
// brackets: in the lambda row the first colon lies within the parameter list, so the string behind
// it is a default value.
TEST(Python, DocstringsAreTheFirstStatementOfABody) {
  check_rows(
      Language::kPython,
      {
          {"\"\"\"Module.\n[impl->REQ-1]\n\"\"\"\n", "impl->REQ-1@2"},
          {"#!/usr/bin/env python3\n# -*- coding: utf-8 -*-\n\n'''[impl->REQ-1]'''\n",
           "impl->REQ-1@4"},
          {"class A:\n    \"[impl->REQ-1]\"\n", "impl->REQ-1@2"},
          {"def f(): r\"\"\"[impl->REQ-1]\"\"\"\n", "impl->REQ-1@1"},
          {"async def f():\n    # note\n\n    u'[impl->REQ-1]'\n", "impl->REQ-1@4"},
          {"@decorator(x=\"[impl->REQ-1]\")\ndef f(\n    a: int = 1,\n    b: str = "
           "\"[impl->REQ-2]\",\n"
           ") -> dict[str, int]:\n    \"\"\"[unit->REQ-3]\"\"\"\n",
           "unit->REQ-3@6"},
          {"def f(g=lambda x: '[impl->REQ-1]'):\n    '''[unit->REQ-2]'''\n", "unit->REQ-2@2"},
          {"class A(Base, metaclass=M):\n    def f(self):\n        \"[impl->REQ-1]\"\n",
           "impl->REQ-1@3"},
      });
}

// Strings with an f or b prefix are not docstrings, nor is a string after another statement or
// after a colon inside braces.
TEST(Python, OtherStringsAreData) {
  check_rows(Language::kPython, {
                                    {"import os\n\"\"\"[impl->REQ-1]\"\"\"\n", ""},
                                    {"def f():\n    x = 1\n    \"\"\"[impl->REQ-1]\"\"\"\n", ""},
                                    {"def f():\n    return '''[impl->REQ-1]'''\n", ""},
                                    {"d = {\n    'k':\n    \"\"\"[impl->REQ-1]\"\"\",\n}\n", ""},
                                    {"call(\n    \"\"\"[impl->REQ-1]\"\"\"\n)\n", ""},
                                    {"def f():\n    f\"\"\"[impl->REQ-1]\"\"\"\n", ""},
                                    {"class A:\n    b'[impl->REQ-1]'\n", ""},
                                    {"def f(): pass\n'[impl->REQ-1]'\n", ""},
                                    {"undef = 1\nclassify = 2\n'[impl->REQ-1]'\n", ""},
                                });
}

}  // namespace
}  // namespace tool
