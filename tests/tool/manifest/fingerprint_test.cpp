/*
 * Pins down which edits to a requirement change its fingerprint and how the short stamps made from
 * it behave. The tests parse a manifest from text, often kBase with one passage replaced, and
 * compare the fingerprint of SW-1 with that of the unedited text. Others check the written form,
 * the match between a stamp and a fingerprint, the uniqueness of stamps in a large project, and
 * the normalising of text. No test touches the disk, and none shares state with another.
 */
#include "tool/manifest/fingerprint.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tool/manifest/manifest.h"

namespace tool {
namespace {

// The manifest every row edits: a parent, and a child whose fingerprint is watched.
constexpr std::string_view kBase = R"([attributes]
asil = { values = ["A", "B"] }
owner = { description = "who answers for it", fingerprint = false }

[[requirements]]
id = "SYS-1"
required_stages = []

[[requirements]]
id = "SYS-2"
required_stages = []

[[requirements]]
id = "SW-1"
title = "Brake on request"
text = """
The system shall apply the brake
within 100 ms of a request.
"""
rationale = "stopping distance"
asil = "B"
owner = "ana"
refines = ["SYS-1"]
required_stages = ["impl"]
)";

// The text has to declare SW-1, because the result of find_requirement is dereferenced at once.
std::string fingerprint_in(std::string_view text) {
  const Manifest manifest = parse_manifest(text);
  return fingerprint_of(manifest, *manifest.find_requirement("SW-1")).full();
}

std::string edited(std::string_view from, std::string_view to) {
  std::string text(kBase);
  // The first match is taken, so the passage has to be long enough to hit the place meant: asil =
  // "B" misses the declaration, which goes on with a brace. A passage that is absent fails the
  // row, and replace then throws std::out_of_range.
  const auto at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  text.replace(at, from.size(), to);
  return text;
}

TEST(Fingerprint, ChangesWithTheStatementButNotItsFormatting) {
  struct Row {
    std::string_view what;
    std::string text;
    bool changes;
  };

  // The row on the order of keys takes the title out and appends it to the end of the text, which
  // still belongs to SW-1 because its table is the last in kBase. Blanks are free, but a line
  // break moved inside the statement is a change.
  const Row kRows[] = {
      {"blanks inside a line", edited("apply the brake", "apply  the\tbrake"), false},
      {"blanks at line ends", edited("brake\n", "brake   \n"), false},
      {"CRLF line ends", edited("brake\nwithin", "brake\r\nwithin"), false},
      {"blank lines around", edited("\"\"\"\nThe", "\"\"\"\n\n\nThe"), false},
      {"a TOML comment", edited("asil = \"B\"", "asil = \"B\" # checked"), false},
      {"the order of keys",
       edited("title = \"Brake on request\"\ntext", "text") + "title = \"Brake on request\"\n",
       false},
      {"the order of attributes' values",
       edited("asil = \"B\"\nowner = \"ana\"", "owner = \"ana\"\nasil = \"B\""), false},
      {"the rationale", edited("stopping distance", "comfort"), false},
      {"an attribute that opts out", edited("owner = \"ana\"", "owner = \"bo\""), false},
      {"a stamp on a parent", edited("[\"SYS-1\"]", "[\"SYS-1@3f2a9c\"]"), false},
      {"a review", edited("asil = \"B\"", "asil = \"B\"\nreviewed = \"3f2a9c\""), false},
      {"the statement", edited("100 ms", "50 ms"), true},
      {"a line break moved", edited("brake\nwithin", "brake within"), true},
      {"the title", edited("Brake on request", "Brake"), true},
      {"an attribute", edited("asil = \"B\"", "asil = \"A\""), true},
      {"a parent added", edited("[\"SYS-1\"]", "[\"SYS-1\", \"SYS-2\"]"), true},
      {"the parents' order", edited("[\"SYS-1\"]", "[\"SYS-2\", \"SYS-1\"]"), true},
  };
  const std::string base = fingerprint_in(kBase);
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.changes, fingerprint_in(row.text) != base);
  }
}

// The status takes `fingerprint = false` too, and keeps its built-in values with it.
TEST(Fingerprint, AStatusThatOptsOutKeepsItsValues) {
  const auto manifest = [](std::string_view attributes, std::string_view status) {
    return fmt::format(
        "[attributes]\n{}\n[[requirements]]\nid = \"R\"\nstatus = \"{}\"\n"
        "required_stages = []\n",
        attributes, status);
  };
  const auto fingerprint = [](const std::string& text) {
    const Manifest parsed = parse_manifest(text);
    return fingerprint_of(parsed, parsed.requirements.front()).full();
  };
  // Without the opt-out a status counts, which shows that the equality below comes from the flag.
  EXPECT_NE(fingerprint(manifest("", "draft")), fingerprint(manifest("", "approved")));
  constexpr std::string_view kOptedOut = "status = { fingerprint = false }";
  EXPECT_EQ(fingerprint(manifest(kOptedOut, "draft")),
            fingerprint(manifest(kOptedOut, "approved")));
  EXPECT_EQ((std::vector<std::string>{"draft", "approved", "obsolete"}),
            *parse_manifest(manifest(kOptedOut, "draft")).find_attribute("status")->values);
  EXPECT_THROW(parse_manifest(manifest(kOptedOut, "done")), ManifestError);
}

TEST(Fingerprint, FullFormNamesTheAlgorithm) {
  const std::string full = fingerprint_in(kBase);
  // Two characters for "1:" and 32 hex digits; the search for other characters starts at 2, since
  // ":" is no hex digit.
  ASSERT_EQ(34U, full.size());
  EXPECT_EQ("1:", full.substr(0, 2));
  EXPECT_EQ(std::string::npos, full.find_first_not_of("0123456789abcdef", 2));
}

TEST(Fingerprint, StampMatchesAPrefixOfSixDigitsOrMore) {
  const Manifest manifest = parse_manifest(kBase);
  const auto known = known_fingerprints(manifest, *manifest.find_requirement("SW-1"));
  const std::string& hex = known.front().hex;
  EXPECT_TRUE(stamp_matches(hex.substr(0, 6), known));
  EXPECT_TRUE(stamp_matches(hex, known));
  EXPECT_FALSE(stamp_matches(hex.substr(0, 5), known));
  // Six digits, but from the second one on: a stamp has to match from the start.
  EXPECT_FALSE(stamp_matches(hex.substr(1, 6), known));
}

// Many requirements: every short form is a prefix of its own fingerprint, at least six digits,
// and tells it from every other.
TEST(Fingerprint, ShortFormsAreUniqueInTheProject) {
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    text += "[[requirements]]\nid = \"R-" + std::to_string(i) + "\"\nrequired_stages = []\n";
  }
  const Manifest manifest = parse_manifest(text);
  const ProjectFingerprints fingerprints(manifest);
  std::set<std::string> stamps;
  for (std::size_t i = 0; i < manifest.requirements.size(); ++i) {
    const std::string& stamp = fingerprints.stamp(i);
    ASSERT_GE(stamp.size(), kShortestStamp);
    ASSERT_TRUE(fingerprints.current(i).hex.starts_with(stamp));
    // Comparing all pairs would take about nine million checks, so each stamp is held against
    // every 97th fingerprint, 31 of them; the size of the set then shows whether any two stamps
    // are equal.
    for (std::size_t j = 0; j < manifest.requirements.size(); j += 97) {
      if (j != i) {
        ASSERT_FALSE(fingerprints.current(j).hex.starts_with(stamp)) << i << " " << j;
      }
    }
    stamps.insert(stamp);
  }
  EXPECT_EQ(manifest.requirements.size(), stamps.size());
}

TEST(Fingerprint, NormalisedText) {
  struct Row {
    std::string_view text, normalised;
  };

  // Runs of blanks become one space, also at a line's start, and go at its end; "\r\n" and a lone
  // "\r" both end a line. Empty lines are dropped around the text but kept inside it, so the
  // second row keeps the space before its a.
  constexpr Row kRows[] = {
      {"a  b\t c", "a b c"}, {"\n\n a\r\nb \r\r", " a\nb"}, {"a\n\nb", "a\n\nb"}, {"  \n\t\n", ""},
      {"a\rb", "a\nb"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.normalised, normalised_text(row.text));
  }
}

}  // namespace
}  // namespace tool
