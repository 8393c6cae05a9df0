/*
 * Checks the shell lexers, where # is a comment only at the start of a word and code can sit
 * inside quoted strings. The first four tests cover the shell language, the last one fish, whose
 * quoting and substitution differ. Rows give a source text and the tags expected with their lines;
 * tags on the lines after a quote or heredoc show that the lexer left it at the right point.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"
#include "tool/manifest/extensions.h"

namespace tool {
namespace {

// A blank, ;, | or ( ends a word, so # after one of them starts a comment. Within a word it is
// text, as in a#b, and it has other meanings in $#, ${var#pre} and the number base of 16#ff. An
// escaped # is text as well.
TEST(ShellLexer, CommentsStartOnlyWhereAWordStarts) {
  check_rows(
      Language::kShell,
      {
          {"# [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"echo hi # [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"true;# [impl->REQ-1]\nfalse|# [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"(# [impl->REQ-1]\n)\n", "impl->REQ-1@1"},
          {"echo a#b [impl->REQ-1]\n", ""},
          {"echo $# [impl->REQ-1]\n", ""},
          {"echo ${#var} ${var#pre} ${var##*/} [impl->REQ-1]\n", ""},
          {"echo $((2#101)) [impl->REQ-1]\n(( x = 16#ff )) # [unit->REQ-2]\n", "unit->REQ-2@2"},
          {"echo \\# [impl->REQ-1]\n", ""},
          {"echo a \\\n  # [impl->REQ-1]\n", "impl->REQ-1@2"},
          {"x=1 # [impl->REQ-1]\r\ny=2 # [unit->REQ-2]\r\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"x=1 # [impl->REQ-1]\ry=2", "impl->REQ-1@1"},
      });
}

// Backslashes mean nothing in plain single quotes, so 'it\' is complete and the comment after it
// counts. In $'...' they do escape, and there the \' must not close the string. An unclosed quote
// hides the rest of the text.
TEST(ShellLexer, QuotesSpanLinesAndHideTheirText) {
  check_rows(Language::kShell,
             {
                 {"echo 'a\n# [impl->REQ-1]\n'\n# [unit->REQ-2]\n", "unit->REQ-2@4"},
                 {"echo \"a\n# [impl->REQ-1] \\\" still\n\" # [unit->REQ-2]\n", "unit->REQ-2@3"},
                 {"echo 'it\\' # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"echo $'it\\'s # [impl->REQ-1]' # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"echo $\"x # [impl->REQ-1]\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"echo \"it's # [impl->REQ-1]\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"echo \"$x\" '$y' # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"echo \"unclosed # [impl->REQ-1]\n# [unit->REQ-2]\n", ""},
                 {"echo 'unclosed # [impl->REQ-1]", ""},
             });
}

TEST(ShellLexer, SubstitutionsHoldCode) {
  check_rows(
      Language::kShell,
      {
          {"x=\"$(\n  # [impl->REQ-1]\n  echo '# [unit->REQ-2]'\n)\"\n", "impl->REQ-1@2"},
          {"x=\"$(echo ')' # [impl->REQ-1] )\n)\" # [unit->REQ-2]\n",
           "impl->REQ-1@1 unit->REQ-2@2"},
          {"x=$(case $y in a) echo;; esac) # [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"x=\"$(if a; then case $y in\n(a) b ;; esac; fi)\" # [impl->REQ-1]\n", "impl->REQ-1@2"},
          {"x=\"$(echo case)\" # [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"x=\"$(f (a) \"# [impl->REQ-1]\")\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"x=\"`echo # [impl->REQ-1]`\" # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@1"},
          {"x=\"${y:-\"# [impl->REQ-1]\"}\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"x=\"$(( 1 + (2) ))# [impl->REQ-1]\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"x=$(\n# [impl->REQ-1]", "impl->REQ-1@2"},
      });
}

TEST(ShellLexer, HeredocBodiesAreNeverComments) {
  check_rows(
      Language::kShell,
      {
          {"cat <<EOF # [impl->REQ-1]\n# [unit->REQ-2]\nEOF\n# [int->REQ-3]\n",
           "impl->REQ-1@1 int->REQ-3@4"},
          {"cat <<-EOF\n\t# [impl->REQ-1]\n\tEOF\n# [unit->REQ-2]\n", "unit->REQ-2@4"},
          {"cat <<'EOF'\n$(# [impl->REQ-1])\nEOF\n# [unit->REQ-2]\n", "unit->REQ-2@4"},
          {"cat << \"E O\"\n# [impl->REQ-1]\nE O\n# [unit->REQ-2]\n", "unit->REQ-2@4"},
          {"cat <<\\EOF\n# [impl->REQ-1]\nEOF\n# [unit->REQ-2]\n", "unit->REQ-2@4"},
          {"cat <<A <<B\n# [impl->REQ-1]\nA\n# [unit->REQ-2]\nB\n# [int->REQ-3]\n", "int->REQ-3@6"},
          {"cat <<EOF\n EOF\nEOFX\n# [impl->REQ-1]\nEOF\n# [unit->REQ-2]\n", "unit->REQ-2@6"},
          {"cat <<EOF\r\n# [impl->REQ-1]\r\nEOF\r\n# [unit->REQ-2]\r\n", "unit->REQ-2@4"},
          {"cat <<<'# [impl->REQ-1]' # [unit->REQ-2]\n# [int->REQ-3]\n",
           "unit->REQ-2@1 int->REQ-3@2"},
          {"echo $((1<<2)) # [impl->REQ-1]\n# [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"cat <<EOF\n# [impl->REQ-1]\n", ""},
      });
}

TEST(ShellLexer, FishEscapesQuotesInSingleQuotesAndHasNoHeredocs) {
  EXPECT_EQ(Language::kFish, ExtensionMap().language_for("config.fish"));
  check_rows(
      Language::kFish,
      {
          {"echo 'it\\'s # [impl->REQ-1]' # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"echo 'a\\\\' # [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"set x (\n  # [impl->REQ-1]\n  echo ')')\n# [unit->REQ-2]\n",
           "impl->REQ-1@2 unit->REQ-2@4"},
          {"echo \"$(echo ')' # [impl->REQ-1]\n)\" # [unit->REQ-2]\n",
           "impl->REQ-1@1 unit->REQ-2@2"},
          {"echo `# [impl->REQ-1]` a#b # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"cat <<EOF # [impl->REQ-1]\n# [unit->REQ-2]\nEOF\n", "impl->REQ-1@1 unit->REQ-2@2"},
      });
}

}  // namespace
}  // namespace tool
