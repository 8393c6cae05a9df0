/*
 * Checks that the PowerShell lexer finds tags in line and block comments and in code embedded in
 * strings, but not in string text. A row gives the source and the expected tags with their lines,
 * empty when none may be found.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"

namespace tool {
namespace {

// Block comments do not nest: the first #> closes both openers, which leaves unit->REQ-2 in code.
// A # inside a word or behind a backtick starts nothing, yet one right after a parenthesis does.
TEST(PowerShellLexer, LineAndBlockComments) {
  check_rows(
      Language::kPowerShell,
      {
          {"# [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"Get-Item x # [impl->REQ-1]\r\n$y = (1)#[unit->REQ-2]\r\n",
           "impl->REQ-1@1 unit->REQ-2@2"},
          {"<#\n.SYNOPSIS\n[impl->REQ-1]\n#>\n", "impl->REQ-1@3"},
          {"Get-Item <# [impl->REQ-1] #> x # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@1"},
          {"<# <# [impl->REQ-1] #> [unit->REQ-2] #>\n", "impl->REQ-1@1"},
          {"<# unclosed\n[impl->REQ-1]", "impl->REQ-1@2"},
          {"Write-Host a#b [impl->REQ-1]\n", ""},
          {"Write-Host `# [impl->REQ-1]\n", ""},
      });
}

// Doubled quotes and the backtick escape, the backslash does not, so 'C:\' is complete. A
// here-string closes only at the start of a line, and @' followed by text on its line opens none.
TEST(PowerShellLexer, StringsAndHereStringsHideTheirText) {
  check_rows(Language::kPowerShell,
             {
                 {"'it''s # [impl->REQ-1]' # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"'a\n# [impl->REQ-1]\n' # [unit->REQ-2]\n", "unit->REQ-2@3"},
                 {"\"a `\" # [impl->REQ-1]\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"\"a \"\" # [impl->REQ-1]\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"\"<# [impl->REQ-1]\" # [unit->REQ-2] #>\n", "unit->REQ-2@1"},
                 {"'C:\\' # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"@'\n# [impl->REQ-1] '@ not yet\n'@ # [unit->REQ-2]\n", "unit->REQ-2@3"},
                 {"@\"\n# [impl->REQ-1]\n \"@\n\"@\r\n# [unit->REQ-2]\r\n", "unit->REQ-2@5"},
                 {"$a = @'x'@ # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"${my#var} = 1 # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"\"unclosed\n# [impl->REQ-1]", ""},
                 {"@'\n# [impl->REQ-1]", ""},
             });
}

TEST(PowerShellLexer, SubexpressionsInStringsHoldCode) {
  check_rows(Language::kPowerShell,
             {
                 {"\"$(\n  # [impl->REQ-1]\n  ')' + (1)\n) # [unit->REQ-2]\" # [int->REQ-3]\n",
                  "impl->REQ-1@2 int->REQ-3@4"},
                 {"@\"\n$( <# [impl->REQ-1] #> \"# [unit->REQ-2]\" )\n\"@\n", "impl->REQ-1@2"},
                 {"\"$x # [impl->REQ-1]\"\n", ""},
             });
}

}  // namespace
}  // namespace tool
