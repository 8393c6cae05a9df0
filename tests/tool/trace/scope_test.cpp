/*
 * Checks how resolve_scope turns a request into an ordered list of requirement ids, and which
 * error it throws for a name the manifest does not declare. Two manifests, each parsed once and
 * shared read-only, feed the tables: a flat one for groups, ids and types, and a refinement tree
 * for attributes, `under` and `depth`. Selection comes first, filters narrow it, and depth then
 * widens the result.
 */
#include "tool/trace/scope.h"

#include <string_view>

#include <gtest/gtest.h>

#include "tool/manifest/manifest.h"

namespace tool {
namespace {

// The group lists C before B, against the manifest's order, so that a row can tell which of the
// two orders the result follows.
const Manifest& sample() {
  static const Manifest manifest = parse_manifest(
      "[[requirements]]\nid = \"A\"\ntype = \"FR\"\nrequired_stages = []\n"
      "[[requirements]]\nid = \"B\"\ntype = \"NFR\"\nrequired_stages = []\n"
      "[[requirements]]\nid = \"C\"\ntype = \"FR\"\nrequired_stages = []\n"
      "[[groups]]\nname = \"g\"\nrequirements = [\"C\", \"B\"]\n");
  return manifest;
}

TEST(Scope, UnionOfGroupsAndIdsThenTypeIntersects) {
  struct Row {
    ScopeRequest request;
    std::vector<std::string> effective;
  };

  // Groups come first, then ids, each id kept at its first place: group g gives C, B, and the ids
  // A, B add only A. A filter that leaves nothing, as FR does with B, gives an empty list and no
  // error.
  const Row kRows[] = {
      {{}, {"A", "B", "C"}},
      {{{"g"}, {}, {}}, {"C", "B"}},
      {{{"g"}, {"A", "B"}, {}}, {"C", "B", "A"}},
      {{{}, {"B", "A", "B"}, {}}, {"B", "A"}},
      {{{}, {}, "FR"}, {"A", "C"}},
      {{{"g"}, {}, "FR"}, {"C"}},
      {{{}, {"B"}, "FR"}, {}},
  };
  for (const auto& row : kRows) {
    // The type is not in this message, so rows that differ only by type show the same counts when
    // they fail.
    SCOPED_TRACE(testing::Message()
                 << "groups " << row.request.groups.size() << " ids " << row.request.ids.size());
    EXPECT_EQ(row.effective, resolve_scope(sample(), row.request).effective_ids);
  }
}

TEST(Scope, UndeclaredNamesAreInvalidArguments) {
  struct Row {
    ScopeRequest request;
    std::string_view message;
  };

  // A near name is suggested; otherwise the declared names are listed, each type once although A
  // and C share FR. One bad name is enough to fail the request, even after a good one: "B" is
  // declared, "a" is not.
  const Row kRows[] = {
      {{{"does-not-exist"}, {}, {}}, "unknown group \"does-not-exist\" (declared groups: g)"},
      {{{}, {"REQ-NOPE-1"}, {}},
       "unknown requirement \"REQ-NOPE-1\" (declared requirements: A, B, C)"},
      {{{}, {}, "X"}, "unknown type \"X\" (declared types: FR, NFR)"},
      {{{"G"}, {}, {}}, "unknown group \"G\"; did you mean \"g\"?"},
      {{{}, {"B", "a"}, {}}, "unknown requirement \"a\"; did you mean \"A\"?"},
      {{{}, {}, "NFT"}, "unknown type \"NFT\"; did you mean \"NFR\"?"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.message);
    try {
      resolve_scope(sample(), row.request);
      // Reached only when nothing was thrown. An exception of another type is not caught here and
      // fails the test through GoogleTest.
      ADD_FAILURE() << "no error";
    } catch (const InvalidArgument& error) {
      EXPECT_EQ(row.message, error.what());
    }
  }
}

// SYS-1 <- SW-1 <- CODE-1, SYS-1 <- SW-2 <- SW-3 -> SYS-2: SW-3 refines two.
const Manifest& hierarchy() {
  // asil accepts only its listed values, while owner, declared without any, is free text. SYS-2
  // and SW-3 have no asil, so no asil filter selects them.
  static const Manifest manifest = parse_manifest(
      "[attributes]\nasil = { values = [\"QM\", \"A\", \"B\"] }\nowner = {}\n"
      "[[requirements]]\nid = \"SYS-1\"\nrequired_stages = []\nasil = \"B\"\nowner = \"ana\"\n"
      "[[requirements]]\nid = \"SW-1\"\ntype = \"SW\"\nrequired_stages = []\nasil = \"B\"\n"
      "refines = [\"SYS-1\"]\n"
      "[[requirements]]\nid = \"SW-2\"\ntype = \"SW\"\nrequired_stages = []\nasil = \"A\"\n"
      "refines = [\"SYS-1\"]\n"
      "[[requirements]]\nid = \"CODE-1\"\nrequired_stages = []\nasil = \"B\"\n"
      "refines = [\"SW-1\"]\n"
      "[[requirements]]\nid = \"SYS-2\"\nrequired_stages = []\n"
      "[[requirements]]\nid = \"SW-3\"\ntype = \"SW\"\nrequired_stages = []\n"
      "refines = [\"SYS-2\", \"SW-2\"]\n"
      "[[groups]]\nname = \"g\"\nrequirements = [\"SW-1\", \"SYS-2\"]\n");
  return manifest;
}

TEST(Scope, WhereAndUnderIntersectThenDepthAddsWhatLiesBelow) {
  struct Row {
    std::string_view name;
    ScopeRequest request;
    std::vector<std::string> effective;
    bool whole_project;
  };

  // `under` includes the requirement it names and reaches all levels below: CODE-1 is under SYS-1
  // through SW-1. With depth, the selected ids keep their order and those found below follow in
  // manifest order, without repeats. Depth is not filtered again: type SW with asil A selects
  // SW-2, and SW-3 is then added although it has no asil.
  const Row kRows[] = {
      {"where", {.where = {{"asil", "B"}}}, {"SYS-1", "SW-1", "CODE-1"}, false},
      {"where twice", {.where = {{"asil", "B"}, {"owner", "ana"}}}, {"SYS-1"}, false},
      {"where free text", {.where = {{"owner", "bob"}}}, {}, false},
      {"where no one", {.where = {{"asil", "QM"}}}, {}, false},
      {"under", {.under = "SYS-1"}, {"SYS-1", "SW-1", "SW-2", "CODE-1", "SW-3"}, false},
      {"under a leaf", {.under = "CODE-1"}, {"CODE-1"}, false},
      {"under and where", {.where = {{"asil", "B"}}, .under = "SW-1"}, {"SW-1", "CODE-1"}, false},
      {"group and under", {.groups = {"g"}, .under = "SYS-1"}, {"SW-1"}, false},
      {"type and where", {.type = "SW", .where = {{"asil", "A"}}}, {"SW-2"}, false},
      {"ids and depth", {.ids = {"SYS-2"}, .depth = true}, {"SYS-2", "SW-3"}, false},
      {"depth in manifest order",
       {.ids = {"CODE-1", "SYS-1"}, .depth = true},
       {"CODE-1", "SYS-1", "SW-1", "SW-2", "SW-3"},
       false},
      {"depth after the filters",
       {.type = "SW", .where = {{"asil", "A"}}, .depth = true},
       {"SW-2", "SW-3"},
       false},
      {"depth alone", {.depth = true}, {"SYS-1", "SW-1", "SW-2", "CODE-1", "SYS-2", "SW-3"}, true},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.effective, resolve_scope(hierarchy(), row.request).effective_ids);
    // Depends on the request, not on the result: depth alone still means the whole project, as it
    // narrows nothing.
    EXPECT_EQ(row.whole_project, row.request.is_whole_project());
  }
}

TEST(Scope, UndeclaredAttributesValuesAndParentsAreInvalidArguments) {
  struct Row {
    ScopeRequest request;
    std::string_view message;
  };

  // status can be used without being declared under [attributes], and its values are checked too.
  // Values are case-sensitive, so "b" is refused with "B" suggested. Each condition is checked,
  // even a second one on the same attribute: asil "B" passes, then "E" fails.
  const Row kRows[] = {
      {{.where = {{"asl", "B"}}}, "unknown attribute \"asl\"; did you mean \"asil\"?"},
      {{.where = {{"x", "1"}}},
       "unknown attribute \"x\" (declared attributes: status, asil, owner)"},
      {{.where = {{"asil", "b"}}},
       "unknown value \"b\" of attribute \"asil\"; did you mean \"B\"?"},
      {{.where = {{"asil", "B"}, {"asil", "E"}}},
       "unknown value \"E\" of attribute \"asil\" (values: QM, A, B)"},
      {{.where = {{"status", "done"}}},
       "unknown value \"done\" of attribute \"status\" (values: draft, approved, obsolete)"},
      {{.under = "SYS-01"}, "unknown requirement \"SYS-01\"; did you mean \"SYS-1\"?"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.message);
    try {
      resolve_scope(hierarchy(), row.request);
      ADD_FAILURE() << "no error";
    } catch (const InvalidArgument& error) {
      // row.message is a string_view, so this compares the characters, not the pointers.
      EXPECT_EQ(row.message, error.what());
    }
  }
}

}  // namespace
}  // namespace tool
