/*
 * Checks the Ruby lexer on the places where one character has several meanings: #, /, %, << and
 * quotes. Rows pair source text with the expected tags and their lines, and a tag after the
 * construct shows whether the lexer came out at the right place. The last test covers the file
 * endings that select Ruby.
 */
#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"
#include "tool/manifest/extensions.h"

namespace tool {
namespace {

// =begin counts only in the first column, and =end and __END__ only as whole words, so =end_not
// keeps the block open and __END__x is code. An unclosed block still yields its tags.
TEST(RubyLexer, CommentsBlockCommentsAndTheEndOfTheCode) {
  check_rows(Language::kRuby,
             {
                 {"# [impl->REQ-1]\nx = 1 # [unit->REQ-2]\r\n", "impl->REQ-1@1 unit->REQ-2@2"},
                 {"x=1#[impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"=begin\n[impl->REQ-1]\n=end\n# [unit->REQ-2]\n", "impl->REQ-1@2 unit->REQ-2@4"},
                 {"=begin\n=end_not\n[impl->REQ-1]\n", "impl->REQ-1@3"},
                 {"x = 1\n =begin [impl->REQ-1]\n", ""},
                 {"x = 1\n__END__\n# [impl->REQ-1]\n", ""},
                 {"__END__x # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"x = ?# # [impl->REQ-1]\ny = c ? 1 : 2 # [unit->REQ-2]\n",
                  "impl->REQ-1@1 unit->REQ-2@2"},
                 {"x = $' + $\" + $/ # [impl->REQ-1]\n", "impl->REQ-1@1"},
             });
}

// Bracket delimiters nest, and the brackets of the tag itself take part: in %w[# [impl->REQ-1]]
// the first ] closes the inner pair and the second ends the literal. With spaces on both sides, %
// is the modulo operator.
TEST(RubyLexer, StringsAndPercentLiteralsHideTheirText) {
  check_rows(
      Language::kRuby,
      {
          {"'it\\'s # [impl->REQ-1]' # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"\"a\n# [impl->REQ-1]\n\" # [unit->REQ-2]\n", "unit->REQ-2@3"},
          {"`ls # [impl->REQ-1]` # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {":\"# [impl->REQ-1]\" + :'# [impl->REQ-1]' # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"%q(a (# [impl->REQ-1]) b) # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"%w[# [impl->REQ-1]] + %i{a #b} # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"%Q|# [impl->REQ-1]| + %(# [impl->REQ-1]) # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"%x{ls #[impl->REQ-1]} # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"x = a % b # [impl->REQ-1]\ny = a %(b) #[unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"puts %w(a #b) # [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"\"unclosed # [impl->REQ-1]\n# [unit->REQ-2]", ""},
      });
}

// The lexer has to return to the enclosing string at the matching brace. Quoted braces, nested
// strings and hash literals inside #{...} must not be mistaken for it. An escaped \#{ opens no
// code, so the text after it stays hidden.
TEST(RubyLexer, InterpolationHoldsCode) {
  check_rows(Language::kRuby,
             {
                 {"\"#{x # [impl->REQ-1]\n}# [unit->REQ-2]\" # [int->REQ-3]\n",
                  "impl->REQ-1@1 int->REQ-3@2"},
                 {"\"#{h.map { |k| \"#{k}}# [impl->REQ-1]\" }} # [unit->REQ-2]\" # [int->REQ-3]\n",
                  "int->REQ-3@1"},
                 {"\"#{'}'} # [impl->REQ-1]\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"%Q{#{ {a: 1} } {# [impl->REQ-1]}} # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"\"\\#{x # [impl->REQ-1]\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"\"#@x # [impl->REQ-1]\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
             });
}

TEST(RubyLexer, RegexOrDivisionByTheTokenBefore) {
  check_rows(
      Language::kRuby,
      {
          {"x =~ /a#[impl->REQ-1]/i # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"s.split /#[impl->REQ-1]/ # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"r = total / count # [impl->REQ-1] /\n", "impl->REQ-1@1"},
          {"r = f(a) /2 # [impl->REQ-1] /\n", "impl->REQ-1@1"},
          {"x = 1\n<<~EOS\n# [impl->REQ-1]\nEOS\n/#/ # [unit->REQ-2]\n", "unit->REQ-2@5"},
          {"%r{a#{b # [impl->REQ-1]\n}#c}x # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"r = b /c # [impl->REQ-1]\n# [unit->REQ-2]\n", "unit->REQ-2@2"},
          {"x = /a\n# [impl->REQ-1]\n/x # [unit->REQ-2]\n", "unit->REQ-2@3"},
          {"x = /unclosed # [impl->REQ-1]\n# [unit->REQ-2]\n", ""},
          {"ops = [:/, :%, :<<] # [impl->REQ-1]\n", "impl->REQ-1@1"},
      });
}

TEST(RubyLexer, HeredocBodiesAreNeverComments) {
  check_rows(
      Language::kRuby,
      {
          {"foo(<<~A, <<-B) # [impl->REQ-1]\n  # [unit->REQ-2]\n  A\n# x\n  B\n# [int->REQ-3]\n",
           "impl->REQ-1@1 int->REQ-3@6"},
          {"x = <<EOS\n# [impl->REQ-1]\n EOS\nEOS\n# [unit->REQ-2]\n", "unit->REQ-2@5"},
          {"x = <<'EOS'\n#{# [impl->REQ-1]}\nEOS\n# [unit->REQ-2]\n", "unit->REQ-2@4"},
          {"x = <<~\"EOS\"\r\n  # [impl->REQ-1]\r\n  EOS\r\n# [unit->REQ-2]\r\n", "unit->REQ-2@4"},
          {"a << b # [impl->REQ-1]\nputs <<b # [unit->REQ-2]\n# [int->REQ-3]\nb\n",
           "impl->REQ-1@1 unit->REQ-2@2"},
          {"class <<self # [impl->REQ-1]\nend # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"x = 1 << 2 # [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"x = <<~EOS\n# [impl->REQ-1]\n", ""},
      });
}

// Both names must select Ruby with a default ExtensionMap, without further configuration.
TEST(RubyLexer, ReadsRakeFilesAndGemspecs) {
  const ExtensionMap extensions;
  EXPECT_EQ(Language::kRuby, extensions.language_for("tasks/release.rake"));
  EXPECT_EQ(Language::kRuby, extensions.language_for("quill.gemspec"));
}

}  // namespace
}  // namespace tool
