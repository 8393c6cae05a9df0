/*
 * Checks, language by language, which bytes the lexer takes for comment text and thus which tags
 * it reports. A row pairs a snippet with the expected summary; check_rows scans the snippet,
 * compares, and marks the language as covered. An empty expectation means that no tag may come
 * out, not even a malformed one, so tags in strings or code act as traps. The last test feeds
 * random text to comment_spans and checks the spans themselves.
 */
#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/lex/tag_rows.h"
#include "tool/lex/comment_spans.h"

namespace tool {
namespace {

// A raw string closes at its own bracket, dashes and quote, so R'--[ runs past ]" to ]--'. In
// r"{\"}" the backslash escapes nothing and }" closes. An r with no quote after it is a plain
// name.
TEST(SmallLanguages, R) {
  check_rows(Language::kR,
             {
                 {"# [impl->REQ-1]\nx <- 1 # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
                 {"x <- \"# [impl->REQ-1]\"; y <- '# [impl->REQ-2]'\n", ""},
                 {"x <- \"line one\n# [impl->REQ-1]\" # [unit->REQ-2]\n", "unit->REQ-2@2"},
                 {"x <- \"a \\\" # [impl->REQ-1]\"\n", ""},
                 {"x <- r\"(a \" # [impl->REQ-1])\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"x <- R'--[a ]\" # [impl->REQ-1]]--' # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"x <- r\"{\\\"}\" # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"`a # [impl->REQ-1]` <- 1\n", ""},
                 {"for (r in 1:2) r # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"x <- 'never closed\n# [impl->REQ-1]\n", ""},
                 {"x <- 1\r\n# [impl->REQ-1]\r\n", "impl->REQ-1@2"},
             });
}

// Comments nest: the first =# closes the inner one, so REQ-1 behind it is still comment text. A $(
// in a plain string opens a hole lexed as code, but r"..." has none. A quote right after a name or
// ] is a transpose, not a character literal.
TEST(SmallLanguages, Julia) {
  check_rows(Language::kJulia,
             {
                 {"# [impl->REQ-1]\nx = 1 # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
                 {"#= a #= nested =# [impl->REQ-1]\n=# x #= [unit->REQ-2] =#\n",
                  "impl->REQ-1@1 unit->REQ-2@2"},
                 {"s = \"# [impl->REQ-1]\"; t = \"\"\"\n#= [impl->REQ-2] =#\n\"\"\"\n", ""},
                 {"s = \"$(f(x) # [impl->REQ-1]\n)\"\n", "impl->REQ-1@1"},
                 {"s = \"a $(g(\"# [impl->REQ-1]\")) b\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"s = r\"$(# [impl->REQ-1]\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"c = '#'; d = '\\'' # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"y = a' * b' # [impl->REQ-1]\nz = x[1]' # [unit->REQ-2]\n",
                  "impl->REQ-1@1 unit->REQ-2@2"},
                 {"q = ''' # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"run(`echo # [impl->REQ-1]`)\n", ""},
                 {"#= never closed\n[impl->REQ-1]\n", "impl->REQ-1@2"},
                 {"s = \"never closed\n# [impl->REQ-1]\n", ""},
             });
}

// Comments in a #{ } hole count, but ~S has no holes. In ~s{#{"}"} ...} the brace in the inner
// string ends neither hole nor sigil. ?# is a character, while the ? of valid? belongs to the
// name.
TEST(SmallLanguages, Elixir) {
  check_rows(
      Language::kElixir,
      {
          {"# [impl->REQ-1]\nx = 1 # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"s = \"# [impl->REQ-1]\"; c = '# [impl->REQ-2]'\n", ""},
          {"@moduledoc \"\"\"\n# [impl->REQ-1]\n\"\"\"\n@doc '''\n[impl->REQ-2]\n'''\n", ""},
          {"s = \"#{f(x) # [impl->REQ-1]\n}\"\n", "impl->REQ-1@1"},
          {"s = \"a #{g(\"# [impl->REQ-1]\")} b\" # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"r = ~r/a#b[impl->REQ-1]/i # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"s = ~s(a \\) # [impl->REQ-1]) # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"s = ~S\"\"\"\n#{# [impl->REQ-1]}\n\"\"\"\n", ""},
          {"w = ~w[a # [impl->REQ-1]]\nx = ~s{#{\"}\"} # [impl->REQ-2]}\n", ""},
          {"c = ?# # [impl->REQ-1]\nd = ?\\# # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"if valid? # [impl->REQ-1]\n", "impl->REQ-1@1"},
          {"s = \"never closed\n# [impl->REQ-1]\n", ""},
      });
}

// Backslashes are plain text in raw strings, so r"C:\" is closed, and "" in one stands for a
// quote. Of the four quotes ending """a"""", the first is content. The quote in 1'i32 is part of
// the number.
TEST(SmallLanguages, Nim) {
  check_rows(Language::kNim,
             {
                 {"# [impl->REQ-1]\n## [doc->REQ-2]\nlet x = 1 # [unit->REQ-3]\n",
                  "impl->REQ-1@1 doc->REQ-2@2 unit->REQ-3@3"},
                 {"#[ a #[ nested ]# [impl->REQ-1]\n]# x ##[ [doc->REQ-2] ]##\n",
                  "impl->REQ-1@1 doc->REQ-2@2"},
                 {"let s = \"# [impl->REQ-1]\"; let t = \"\"\"\n# [impl->REQ-2]\n\"\"\"\n", ""},
                 {"let p = r\"C:\\\" # [impl->REQ-1]\nlet q = r\"a\"\"# [impl->REQ-2]\"\n",
                  "impl->REQ-1@1"},
                 {"let m = re\"\\d+\" # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"let t = \"\"\"a\"\"\"\" # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"let c = '#'; let d = '\\'' # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"let n = 1'i32 # [impl->REQ-1]\n", "impl->REQ-1@1"},
                 {"#[ never closed\n[impl->REQ-1]\n", "impl->REQ-1@2"},
                 {"let s = \"\"\"never closed\n# [impl->REQ-1]\n", ""},
             });
}

// A # is a comment just where a command may start, so braces must be told apart: the body of proc
// or if is a script, a braced word of set or lappend is data. A backslash at a line end prolongs a
// comment, but also keeps a # on the next line an argument of puts.
TEST(SmallLanguages, Tcl) {
  check_rows(
      Language::kTcl,
      {
          {"# [impl->REQ-1]\n  # [unit->REQ-2]\nset x 1; # [int->REQ-3]\n",
           "impl->REQ-1@1 unit->REQ-2@2 int->REQ-3@3"},
          {"puts a#b[impl->REQ-1]\nputs x # [impl->REQ-2]\n", ""},
          {"puts \"a; # [impl->REQ-1]\"\nputs \"line\n# [impl->REQ-2]\"\n", ""},
          {"proc f {} {\n  # [impl->REQ-1]\n  set y {a # [impl->REQ-2]}\n}\n", "impl->REQ-1@2"},
          {"if {$x} { # [impl->REQ-1] }\n# [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"# [impl->REQ-1] \\\n  [unit->REQ-2] goes on\nputs [doc->REQ-3]\n",
           "impl->REQ-1@1 unit->REQ-2@2"},
          {"puts a \\\n# [impl->REQ-1]\n", ""},
          {"puts \"never closed\n# [impl->REQ-1]\n", ""},
          {"set x 1\r\n# [impl->REQ-1]\r\n", "impl->REQ-1@2"},
          {"set b {# [impl->REQ-1]}\nlappend l {a\n# [impl->REQ-2]\n}\n# [unit->REQ-3]\n",
           "unit->REQ-3@5"},
          {"if {$x} { set a {# [impl->REQ-1]} } else { # [unit->REQ-2]\n}\n", "unit->REQ-2@1"},
      });
}

// A closing bracket needs as many = signs as the opening one, so #[==[ passes over ]]. In [[#
// [impl->REQ-1]]] the first ]] closes and one ] is left. A # with a single [ is a line comment,
// even right behind a word.
TEST(SmallLanguages, CMake) {
  check_rows(Language::kCMake,
             {
                 {"# [impl->REQ-1]\nset(x 1) # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
                 {"#[[ [impl->REQ-1]\n[unit->REQ-2] ]]\n#[==[ ]] [int->REQ-3] ]==]\n",
                  "impl->REQ-1@1 unit->REQ-2@2 int->REQ-3@3"},
                 {"message(\"# [impl->REQ-1]\n# [impl->REQ-2]\")\n", ""},
                 {"message(\"a \\\" # [impl->REQ-1]\")\n", ""},
                 {"set(x [[# [impl->REQ-1]]]) # [unit->REQ-2]\n", "unit->REQ-2@1"},
                 {"set(x [=[ ]] # [impl->REQ-1] ]=])\n", ""},
                 {"set(x a#[impl->REQ-1])\n", "impl->REQ-1@1"},
                 {"#[[ never closed\n[impl->REQ-1]\n", "impl->REQ-1@2"},
                 {"set(x 1)\r\n# [impl->REQ-1]\r\n", "impl->REQ-1@2"},
             });
}

// Make lines ignore quotes, so the # in X = "a # ..." starts a comment unless escaped or inside $(
// ). Lines led by a tab follow the shell: a # in quotes, inside a word or after $$ is text, and a
// quote stays open across a continued line.
TEST(SmallLanguages, Make) {
  check_rows(
      Language::kMake,
      {
          {"# [impl->REQ-1]\nCC = cc # [unit->REQ-2]\n", "impl->REQ-1@1 unit->REQ-2@2"},
          {"X = a\\#[impl->REQ-1]\n", ""},
          {"X = \"a # [impl->REQ-1]\"\n", "impl->REQ-1@1"},
          {"X = $(subst #,x,[impl->REQ-1]) # [unit->REQ-2]\n", "unit->REQ-2@1"},
          {"# [impl->REQ-1] \\\n  [unit->REQ-2]\nall: # [int->REQ-3]\n",
           "impl->REQ-1@1 unit->REQ-2@2 int->REQ-3@3"},
          {"all:\n\t@echo \"# [impl->REQ-1]\" # [unit->REQ-2]\n", "unit->REQ-2@2"},
          {"all:\n\techo a#[impl->REQ-1] $$#[impl->REQ-2]\n\t# [unit->REQ-3]\n", "unit->REQ-3@3"},
          {"all:\n\techo 'a \\\n\t# [impl->REQ-1]' # [unit->REQ-2]\n", "unit->REQ-2@3"},
          {"X = 1\r\n# [impl->REQ-1]\r\n", "impl->REQ-1@2"},
      });
}

TEST(SmallLanguages, Dockerfile) {
  check_rows(
      Language::kDockerfile,
      {
          {"# syntax=docker/dockerfile:1 [impl->REQ-1]\n  # [unit->REQ-2]\n",
           "impl->REQ-1@1 unit->REQ-2@2"},
          {"RUN echo a # [impl->REQ-1]\nENV X=\"#[impl->REQ-2]\"\n", ""},
          {"RUN apt-get install \\\n# [impl->REQ-1]\n    curl\n", "impl->REQ-1@2"},
          {"RUN <<EOF\n# [impl->REQ-1]\nEOF\n# [unit->REQ-2]\n", "unit->REQ-2@4"},
          {"COPY <<-'A' <<B /dst/\n# [impl->REQ-1]\n\tA\n# [impl->REQ-2]\nB\n# [unit->REQ-3]\n",
           "unit->REQ-3@6"},
          {"ENV X=a<<b\n# [impl->REQ-1]\nb\n", "impl->REQ-1@2"},
          {"RUN set -e \\\n  # [impl->REQ-1]\n  && cat <<EOF > /f\n# [impl->REQ-2]\nEOF\n",
           "impl->REQ-1@2"},
          {"LABEL a=b \\\n  c=<<d\n# [impl->REQ-1]\n", "impl->REQ-1@3"},
          {"RUN <<EOF\nnever closed\n# [impl->REQ-1]\n", ""},
          {"FROM x\r\n# [impl->REQ-1]\r\n", "impl->REQ-1@2"},
      });
}

// Strings, holes, heredocs and nested comments left open or closed at random: every
// language's spans stay inside the text, ascending and disjoint.
TEST(SmallLanguages, AnyBytesGiveOrderedSpansInsideTheText) {
  // One string, split at the blanks: every construct's marks, a few words that open
  // constructs, blanks and line ends.
  constexpr std::string_view kMarks =
      "# ## #= =# #[ ]# #[[ ]] [=[ ]=] \" ' ` \"\"\" ''' \\ $( #{ ( ) { } [ ] ~s( ~r/ / ? "
      "r\"( )\" <<EOF EOF RUN | >- - : --- ; (* *) \\* ``` ~~~ <!-- --> def class f(): a \xff";
  // Splitting at blanks can't yield a blank, so white space is listed by hand. The NUL needs its
  // length given, or the view would be empty.
  std::vector<std::string_view> pieces = {" ",  "    ", "\t", "\r",
                                          "\n", "- ",   ": ", std::string_view("\0", 1)};
  for (std::size_t at = 0; at < kMarks.size();) {
    // min turns the npos after the last mark into the text's end; at then passes the size and the
    // loop stops.
    const std::size_t blank = std::min(kMarks.find(' ', at), kMarks.size());
    pieces.push_back(kMarks.substr(at, blank - at));
    at = blank + 1;
  }
  // The fixed seed gives the same texts on each run, so a failure can be replayed.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 80);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (std::size_t n = length(random); n > 0; --n) {
      text += pieces[piece(random)];
    }
    for (const LanguageRow& row : languages()) {
      const Language language = row.language;
      std::size_t last_end = 0;
      for (const Span& span : comment_spans(language, text)) {
        // A zero-length span fails here. Spans that touch, such as {0, 4} and {4, 9}, pass the
        // check on last_end; {0, 4} and {3, 9} do not.
        ASSERT_LT(span.begin, span.end) << language_name(language) << ": " << text;
        ASSERT_LE(span.end, text.size()) << language_name(language) << ": " << text;
        ASSERT_LE(last_end, span.begin) << language_name(language) << ": " << text;
        last_end = span.end;
      }
    }
  }
}

}  // namespace
}  // namespace tool
