#include "tool/trace/suggest.h"

#include <string>

#include <gtest/gtest.h>

#include "tool/manifest/manifest.h"

namespace tool {
namespace {

Manifest manifest_of(std::initializer_list<const char*> ids) {
  std::string text;
  for (const char* id : ids) {
    text += std::string("[[requirements]]\nid = \"") + id + "\"\nrequired_stages = []\n";
  }
  return parse_manifest(text);
}

TEST(IdSuggester, SuggestsTheFirstNearestDeclaredId) {
  const Manifest manifest = manifest_of({"REQ-LOGIN", "REQ-LOGOUT", "REQ-A-001", "REQ-A-002", "X"});

  struct Row {
    const char* id;
    const char* suggested;
  };

  const Row kRows[] = {
      {"REQ-LOGUT", "REQ-LOGOUT"},  // a letter left out
      {"REQ-LGOIN", "REQ-LOGIN"},   // two letters swapped: two edits
      {"REQ-A-003", "REQ-A-001"},   // as near as REQ-A-002, and declared first
      {"REQ-B-00", "REQ-A-001"},    // a letter changed and one left out
      {"REQ-AA-001", "REQ-A-001"},  // a letter doubled inside what both share
      {"Y", "X"},
      {"req-login", "REQ-LOGIN"},  // only the case differs, in more letters than two
      {"REQ-ZZZ-9", nullptr},      // three edits or more from every id
      {"REQ-LOGOUT-ALL", nullptr},
  };
  IdSuggester suggester(manifest);
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.id);
    const std::string expected =
        row.suggested == nullptr ? "" : std::string(" (did you mean \"") + row.suggested + "\"?)";
    EXPECT_EQ(expected, suggester.suggestion_for(row.id));
  }
}

TEST(IdSuggester, StopsLookingWhenTheBudgetIsSpentButKeepsWhatItFound) {
  const Manifest manifest = manifest_of({"REQ-1", "REQ-2", "REQ-3"});
  // Room for two whole lookups of three comparisons each.
  IdSuggester suggester(manifest, 8);
  EXPECT_EQ(" (did you mean \"REQ-1\"?)", suggester.suggestion_for("REQ-1x"));
  EXPECT_EQ(" (did you mean \"REQ-2\"?)", suggester.suggestion_for("REQ-2x"));
  EXPECT_EQ("", suggester.suggestion_for("REQ-3x"));
  EXPECT_EQ(" (did you mean \"REQ-1\"?)", suggester.suggestion_for("REQ-1x"));
}

TEST(NearestName, TakesTheCaseOrTheTypoButNotAShortNameAllChanged) {
  const std::vector<std::string> kNames = {"check",       "trace", "list", "--color",
                                           "--cache-dir", "FR",    "lsp"};

  struct Row {
    const char* wanted;
    const char* nearest;
  };

  const Row kRows[] = {
      {"chek", "check"},
      {"CHECK", "check"},
      {"--colour", "--color"},
      {"--cache_dir", "--cache-dir"},
      {"fr", "FR"},
      {"ls", "lsp"},
      {"X", ""},
      {"NF", ""},
      {"merge", ""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.wanted);
    EXPECT_EQ(row.nearest, nearest_name(row.wanted, kNames));
  }
}

}  // namespace
}  // namespace tool
