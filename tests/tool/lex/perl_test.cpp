#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"
#include "tool/manifest/extensions.h"

namespace tool {
namespace {

// Punctuation variables must not open anything. If $' or $" began a string, the real comment after
// it would be swallowed, and if $# began a comment in the third row, the quoted impl->REQ-1 would
// be reported as well.
TEST(PerlLexer, CommentsAndWhatLooksLikeThem) {
  check_rows(Language::kPerl,
             {
                 {"# [impl->REQ-1]\nmy $x = 1; # [unit->REQ-2]\r\n", "impl->REQ-1@1 unit->REQ-2@2"},
                 {"my $n = $#array; # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"print $#{$r} + $#$r, \"[impl->REQ-1]\"; # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"my $s = $'; my $t = $\"; # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"*LIST_SEPARATOR = *\" ; *OFS = *, ; # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"my $x = <#foo#> ; # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"my $x = 1 <# [impl->REQ-1]\n#> [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
             });
}

TEST(PerlLexer, PodCountsAlsoAfterTheEndOfTheCode) {
  check_rows(
      Language::kPerl,
      {
          {"=head1 NAME [impl->REQ-1]\n\nC<#define> [unit->REQ-2]\n\n=cut\n"
           "my $x = '[int->REQ-3]';\n",
           "impl->REQ-1@1 unit->REQ-2@3"},
          {"my $x = 1;\n=pod\n\n[impl->REQ-1]\n", "impl->REQ-1@4"},
          {"1;\n__END__\n[impl->REQ-1]\n=head1 X\n[unit->REQ-2]\n=cut\n# [int->REQ-3]\n",
           "unit->REQ-2@5"},
          {"1;\n__DATA__\n# [impl->REQ-1]\n", ""},
          {"=cut [impl->REQ-1]\nmy $x = 1; # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"my $x\n  = 1; # [impl->REQ-1]\n==x [unit->REQ-2]\n", "impl->REQ-1@2"},
      });
}

// A # touching the operator is its delimiter, as in m#...#, but after a space it starts a comment,
// as in "q # ...". Bracket delimiters nest, and s, tr and y take two parts. The letters are plain
// names before =>, as a hash key, after -> or in the -s file test; reading them as operators there
// would hide the rest of the line. An unclosed literal runs to the end of the text.
TEST(PerlLexer, StringsAndQuoteLikeOperatorsHideTheirText) {
  check_rows(
      Language::kPerl,
      {
          {"'it\\'s # [impl->REQ-1]'; # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"\"a\n# [impl->REQ-1]\n\"; # [unit->REQ-2]\n", "unit->REQ-2@3"},
          {"`ls # [impl->REQ-1]`; # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"q{a {# [impl->REQ-1]} b}; # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"qq<a <# [impl->REQ-1]>>; qw(a (b) # c); # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"m#[impl->REQ-1]#; qw#a [impl->REQ-1]#; # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"s#a#[impl->REQ-1]#g; # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"s{a}{# [impl->REQ-1]}; s{a}/# [impl->REQ-1]/; # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"s{a} # [impl->REQ-1]\n  {b}x; # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"tr/a-z#/A-Z#/; y/#//; # [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"qr{\n# [impl->REQ-1]\n}x; # [unit->REQ-2]\n", "unit->REQ-2@3"},
          {"my %h = (q => 1, s => 2); # [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"$h{s} = $h{y}; # [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"if (-s $f) { $o->y(1) } # [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"q # [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"my $u = q{unclosed # [impl->REQ-1]\n# [unit->REQ-2]\n", ""},
      });
}

// With the /e flag the replacement of s/// is code, comments and strings as anywhere else.
TEST(PerlLexer, SubstitutionWithCodeForItsReplacement) {
  check_rows(
      Language::kPerl,
      {
          {"s{a}{# [impl->REQ-1]}e; # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@1"},
          {"$w =~ s{(x)}{\n  f($1); # [impl->REQ-1]\n  '# [impl->REQ-2]'\n}gex; # [unit->REQ-3]\n",
           "impl->REQ-1@2 unit->REQ-3@4"},
          {"s(a) {$x # [impl->REQ-1]\n}ee;\n", "impl->REQ-1@1"},
          {"s{a}{ s{b}{ # [impl->REQ-1]\n }e }e; # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"s{a}{# [impl->REQ-1]}g; s/a/b/e; # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"s{a}{f( # [impl->REQ-1]\n", ""},
      });
}

// A slash after a variable or a closing parenthesis divides; after =~, =, !, split or grep it
// opens a regex. Taking "/ $b; # [impl->REQ-1] /" for a regex would lose the tag. Letters right
// after the closing slash belong to the regex: if the s in "/s, @_" started a substitution with
// commas as delimiters, the comment on the next line would vanish.
TEST(PerlLexer, RegexOrDivisionByTheTokenBefore) {
  check_rows(Language::kPerl,
             {
                 {"$x =~ /a#[impl->REQ-1]/; # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"split /#[impl->REQ-1]/, $s; # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"my $r = $a / $b; # [impl->REQ-1] /\n", "impl->REQ-1@1"},
                 {"my $r = f($a) / 2 # [impl->REQ-1] /\n", "impl->REQ-1@1"},
                 {"my $r = $a // 'x'; # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"grep /#/, @a; # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"$h =~ /^ # [impl->REQ-1]\n  \\s # [impl->REQ-1]\n/x; # [unit->REQ-2]\n",
                  "unit->REQ-2@3"},
                 {"$p =~ m,^/usr,; # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"grep(!/^x\\z/s, @_);\n# [impl->REQ-1]\n", "impl->REQ-1@2"},
                 {"$v = /a/y, 1; # [impl->REQ-1]\n", "impl->REQ-1@1"},
             });
}

// The body starts on the line after the opener, so a comment behind <<EOF still counts. Two
// openers on one line queue two bodies, read in order. Only <<~ accepts an indented terminator, a
// carriage return before the line feed does not spoil the match, and a format ends at a line
// holding a single dot.
TEST(PerlLexer, HeredocBodiesAndFormatsAreNeverComments) {
  check_rows(
      Language::kPerl,
      {
          {"print <<EOF; # [impl->REQ-1]\n# [unit->REQ-2]\nEOF\n# [int->REQ-3]\n",
           "impl->REQ-1@1 int->REQ-3@4"},
          {"print <<\"A\", << 'B';\n# [impl->REQ-1]\nA\n# [unit->REQ-2]\nB\n# [int->REQ-3]\n",
           "int->REQ-3@6"},
          {"my $t = <<~EOT;\n  # [impl->REQ-1]\n  EOT\n# [unit->REQ-2]\n", "unit->REQ-2@4"},
          {"my $t = <<EOT;\n=head1 [impl->REQ-1]\n EOT\nEOT\n# [unit->REQ-2]\n", "unit->REQ-2@5"},
          {"my $s = 1 << 2; # [impl->REQ-1]\n# [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"format STDOUT =\n@###.## [impl->REQ-1]\n$x\n.\n# [unit->REQ-2]\n", "unit->REQ-2@5"},
          {"print <<EOF;\r\n# [impl->REQ-1]\r\nEOF\r\n# [unit->REQ-2]\r\n", "unit->REQ-2@4"},
          {"print <<EOF;\n# [impl->REQ-1]\n", ""},
      });
}

// A default ExtensionMap must already know these endings. A .pod file needs no mode of its own,
// since its first =head1 switches the Perl lexer to POD.
TEST(PerlLexer, ReadsTestScriptsAndPodFiles) {
  const ExtensionMap extensions;
  EXPECT_EQ(Language::kPerl, extensions.language_for("t/basic.t"));
  EXPECT_EQ(Language::kPerl, extensions.language_for("lib/Guide.pod"));
  check_rows(Language::kPerl, {{"=head1 NAME\n\nGuide - [doc->REQ-1]\n", "doc->REQ-1@3"}});
}

}  // namespace
}  // namespace tool
