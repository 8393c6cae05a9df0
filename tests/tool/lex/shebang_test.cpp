/*
 * Feeds shebang_language the opening bytes of a file and checks which language comes back, or
 * none. One table pins how the interpreter's name is found behind a path, an env call with its
 * options, a version suffix or a CRLF ending. A second test pins how far into the text the search
 * goes, with inputs built from kShebangLimit so that they follow the constant when it changes.
 */
#include "tool/lex/shebang.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tool {
namespace {

TEST(Shebang, TheInterpreterOfTheFirstLineNamesTheLanguage) {
  struct Row {
    std::string_view first_line;
    std::optional<Language> language;
  };

  // An interpreter outside the known set, such as lua or awk, gives nullopt just as a missing one
  // does. In the last two rows a later line or a trailing comment must not change the answer. The
  // ELF literal is split because a hex escape takes in the hex digits after it, and 'E' is one.
  const Row kRows[] = {
      {"#!/usr/bin/env python3\n", Language::kPython},
      {"#!/usr/bin/python3.11 -u\n", Language::kPython},
      {"#!/usr/bin/env pypy3\n", Language::kPython},
      {"#! /usr/bin/perl -w\n", Language::kPerl},
      {"#!/usr/bin/perl5.36\n", Language::kPerl},
      {"#!/usr/bin/env ruby\r\n", Language::kRuby},
      {"#!/bin/sh\n", Language::kShell},
      {"#!/bin/bash -e\n", Language::kShell},
      {"#!/usr/bin/env zsh\n", Language::kShell},
      {"#!/bin/dash\n", Language::kShell},
      {"#!/bin/ksh93\n", Language::kShell},
      {"#!/usr/bin/fish\n", Language::kFish},
      {"#!/usr/bin/env node\n", Language::kJavaScript},
      {"#!/usr/bin/env -S node --experimental-modules\n", Language::kJavaScript},
      {"#!/usr/bin/env -Sdeno run\n", Language::kJavaScript},
      {"#!/usr/bin/env -i PATH=/bin tclsh8.6\n", Language::kTcl},
      {"#!/usr/bin/env -u HOME Rscript\n", Language::kR},
      {"#!/usr/bin/Rscript --vanilla\n", Language::kR},
      {"#!/usr/bin/env pwsh\n", Language::kPowerShell},
      {"#!/usr/bin/make -f\n", Language::kMake},
      {"#!/usr/bin/env julia\n", Language::kJulia},
      {"#!/usr/bin/env elixir\n", Language::kElixir},
      {"#!/usr/bin/env php\n", Language::kPhp},
      {"#!/usr/bin/env lua\n", std::nullopt},
      {"#!/usr/bin/awk -f\n", std::nullopt},
      {"#!/usr/bin/env\n", std::nullopt},
      {"#!\n", std::nullopt},
      {"#!", std::nullopt},
      {"", std::nullopt},
      {"# /usr/bin/env python3\n", std::nullopt},
      {" #!/bin/sh\n", std::nullopt},
      {"\x7f"
       "ELF\x02\x01\x01",
       std::nullopt},
      {"#!/usr/bin/env python3 # [impl->X]\nprint()\n", Language::kPython},
      {"#!/opt/tools/python\n#!/bin/sh\n", Language::kPython},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.first_line);
    EXPECT_EQ(row.language, shebang_language(row.first_line));
  }
}

// Only the first kShebangLimit bytes are looked at: an interpreter named past them is none.
TEST(Shebang, ALineLongerThanTheLimitIsCutThere) {
  const std::string far = "#!" + std::string(kShebangLimit, ' ') + "python3\n";
  EXPECT_EQ(std::nullopt, shebang_language(far));
  // The prefix is 2 + (limit - 12) = limit - 10 bytes and "/bin/sh -e" has 10, so the text before
  // the newline fills the limit exactly. The subtraction is unsigned: kShebangLimit must stay at
  // 12 or more.
  const std::string near = "#!" + std::string(kShebangLimit - 12, ' ') + "/bin/sh -e\n";
  EXPECT_EQ(Language::kShell, shebang_language(near));
}

}  // namespace
}  // namespace tool
