/*
 * Checks how states, levels and missing-link findings are worked out over requirements that refine
 * one another. The tests build a manifest, most of them with tree(), and pair it with a made-up
 * scan result, so no source file is read. build_trace joins the two and also judges the standings,
 * which are matched to requirements by their index in the manifest. A test that changes a stage
 * afterwards has to call stand_requirements again before it looks at the standings.
 */
#include "tool/trace/hierarchy.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tool/model_links.h"
#include "tool/trace/trace.h"

namespace tool {
namespace {

using tool_test::apply_model;

// Two system requirements, three software ones (one obsolete) and two tests' requirements,
// one of which refines a requirement two levels apart:
//   SYS-1 <- SW-1, SW-2;  SYS-2 <- SW-3 (obsolete), T-2;  SW-1, SW-2 <- T-1;  T-1 <- T-2.
Manifest tree() {
  // The text sets only types and required stages; the links and the obsolete status are added by
  // apply_model below. The order matters, as the tests compare lists in manifest order and one
  // uses index 0 for SYS-1.
  Manifest manifest = parse_manifest(
      "[types]\n"
      "SYS = { description = \"System\" }\n"
      "SW = { description = \"Software\" }\n"
      "TST = { description = \"Test\" }\n"
      "[[requirements]]\nid = \"SYS-1\"\ntype = \"SYS\"\nrequired_stages = [\"doc\"]\n"
      "[[requirements]]\nid = \"SYS-2\"\ntype = \"SYS\"\nrequired_stages = [\"doc\"]\n"
      "[[requirements]]\nid = \"SW-1\"\ntype = \"SW\"\nrequired_stages = [\"impl\"]\n"
      "[[requirements]]\nid = \"SW-2\"\ntype = \"SW\"\nrequired_stages = [\"impl\", \"unit\"]\n"
      "[[requirements]]\nid = \"SW-3\"\ntype = \"SW\"\nrequired_stages = [\"impl\"]\n"
      "[[requirements]]\nid = \"T-1\"\ntype = \"TST\"\nrequired_stages = [\"unit\"]\n"
      "[[requirements]]\nid = \"T-2\"\ntype = \"TST\"\nrequired_stages = [\"unit\"]\n");
  apply_model(manifest, {{"SW-1", {"SYS-1"}},
                         {"SW-2", {"SYS-1"}},
                         {"SW-3", {"SYS-2"}, "obsolete"},
                         {"T-1", {"SW-1", "SW-2"}},
                         {"T-2", {"T-1", "SYS-2"}}});
  return manifest;
}

// `id` is only a view, so the string behind it must live until scan_of has copied it.
struct TagRow {
  Stage stage;
  std::string_view id;
};

// Every required stage of tree() but SW-3's has a tag.
constexpr TagRow kAllTags[] = {
    {Stage::kDoc, "SYS-1"}, {Stage::kDoc, "SYS-2"}, {Stage::kImpl, "SW-1"}, {Stage::kImpl, "SW-2"},
    {Stage::kUnit, "SW-2"}, {Stage::kUnit, "T-1"},  {Stage::kUnit, "T-2"}};

// Puts all tags into one invented file and numbers them from 1, so that two tags for the same
// requirement stay distinct. An empty list gives a scanned file without evidence.
ScanResult scan_of(const std::vector<TagRow>& tags) {
  FileScan file{"src/a.rs", {}, {}, {}};
  for (std::size_t i = 0; i < tags.size(); ++i) {
    file.tags.push_back({tags[i].stage, std::string(tags[i].id), i + 1, 4});
  }
  ScanResult scan;
  scan.files.push_back(std::move(file));
  scan.files_scanned = 1;
  return scan;
}

// An empty selection puts every requirement in scope.
Scope whole(const Manifest& manifest) {
  return resolve_scope(manifest, {});
}

// "SW-1 covered/missing": each requirement's own and deep state, in manifest order.
std::vector<std::string> states_of(const Manifest& manifest, const Trace& trace) {
  std::vector<std::string> states;
  // Runs over the standings and takes each id from the requirement at the same index. The suffix
  // appears only when deep coverage is lacking, so "T-1 covered/covered" also says that T-1 is
  // covered in depth.
  for (std::size_t i = 0; i < trace.standings.size(); ++i) {
    const Standing& standing = trace.standings[i];
    states.push_back(fmt::format("{} {}/{}{}", manifest.requirements[i].id,
                                 requirement_state_name(standing.own),
                                 requirement_state_name(standing.deep_state),
                                 standing.deep_covered ? "" : " not deep covered"));
  }
  return states;
}

// The trace of `id`, in scope or beyond it.
template <class T>
auto& traced(T& trace, std::string_view id) {
  // The template accepts a const or a mutable trace, and the reference returned follows suit. That
  // lets the rollup test overwrite a stage in place.
  for (auto* traces : {&trace.requirements, &trace.beyond_scope}) {
    for (auto& requirement : *traces) {
      if (requirement.requirement->id == id) {
        return requirement;
      }
    }
  }
  // An unknown id is a mistake in the test itself, and the exception makes the test fail with that
  // id.
  throw std::invalid_argument(std::string(id));
}

TEST(Hierarchy, StatesRollUpToEveryAncestorAndObsoleteOnesCountForNothing) {
  // A result for the unit stage of one requirement, put in by hand in place of a test report.
  struct Judged {
    std::string_view id;
    StageState state;
  };

  struct Row {
    std::string_view what;
    std::vector<TagRow> tags;
    // The unit stages test results judged.
    std::vector<Judged> judged;
    std::vector<std::string> states;
  };

  const std::vector<TagRow> all(std::begin(kAllTags), std::end(kAllTags));
  std::vector<TagRow> without_sw1 = all;
  // SW-1 has a single tag, for impl, so removing it leaves its one required stage without
  // evidence.
  std::erase_if(without_sw1, [](const TagRow& tag) { return tag.id == "SW-1"; });
  // In the last row T-1's failure overrides SW-1's own missing state and climbs on to SYS-1, but
  // does not go down to its child T-2. SYS-2 is covered and T-2 below it verified; the worse of
  // the two is covered, so SYS-2 stays covered in depth.
  const Row kRows[] = {
      {"every stage has evidence; the obsolete SW-3 lacks its own, which counts for nothing",
       all,
       {},
       {"SYS-1 covered/covered", "SYS-2 covered/covered", "SW-1 covered/covered",
        "SW-2 covered/covered", "SW-3 obsolete/obsolete not deep covered", "T-1 covered/covered",
        "T-2 covered/covered"}},
      {"a missing stage in the middle reaches its ancestors, not its children or siblings",
       without_sw1,
       {},
       {"SYS-1 covered/missing not deep covered", "SYS-2 covered/covered",
        "SW-1 missing/missing not deep covered", "SW-2 covered/covered",
        "SW-3 obsolete/obsolete not deep covered", "T-1 covered/covered", "T-2 covered/covered"}},
      // A failed or unverified requirement is not covered, on its own or in depth: no form
      // counts it covered.
      {"a failed test at the bottom fails every ancestor in depth, along both parents",
       all,
       {{"SW-2", StageState::kVerified},
        {"T-1", StageState::kVerified},
        {"T-2", StageState::kFailed}},
       {"SYS-1 covered/failed not deep covered", "SYS-2 covered/failed not deep covered",
        "SW-1 covered/failed not deep covered", "SW-2 verified/failed not deep covered",
        "SW-3 obsolete/obsolete not deep covered", "T-1 verified/failed not deep covered",
        "T-2 failed/failed not deep covered"}},
      {"failed is worse than missing, missing than unverified, covered than verified",
       without_sw1,
       {{"SW-2", StageState::kUnverified},
        {"T-1", StageState::kFailed},
        {"T-2", StageState::kVerified}},
       {"SYS-1 covered/failed not deep covered", "SYS-2 covered/covered",
        "SW-1 missing/failed not deep covered", "SW-2 unverified/failed not deep covered",
        "SW-3 obsolete/obsolete not deep covered", "T-1 failed/failed not deep covered",
        "T-2 verified/verified"}},
  };
  const Manifest manifest = tree();
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    // Built anew for each row, because the judged states below change the trace.
    Trace trace = build_trace(manifest, whole(manifest), scan_of(row.tags));
    for (const Judged& judged : row.judged) {
      traced(trace, judged.id).stages[stage_index(Stage::kUnit)].state = judged.state;
    }
    // build_trace has already computed standings from the tags alone; this recomputes them from
    // the states just set.
    stand_requirements(manifest, trace);
    EXPECT_EQ(row.states, states_of(manifest, trace));
  }
}

TEST(Hierarchy, LevelIsOneMoreThanTheDeepestParent) {
  const Manifest manifest = tree();
  // No tags are needed, since levels follow from the links alone.
  const Trace trace = build_trace(manifest, whole(manifest), scan_of({}));
  std::vector<std::size_t> levels;
  for (const Standing& standing : trace.standings) {
    levels.push_back(standing.level);
  }
  // T-2 refines SYS-2 (level 1) and T-1 (level 3).
  EXPECT_EQ((std::vector<std::size_t>{1, 1, 2, 2, 2, 3, 4}), levels);
}

TEST(Hierarchy, RequirementsOutOfScopeStandAsInAWholeRunButAreNotReported) {
  const Manifest manifest = tree();
  // One tag belongs to the requirement that will be in scope and one to a requirement outside it,
  // so evidence on both sides is put to the test.
  const ScanResult scan = scan_of({{Stage::kDoc, "SYS-1"}, {Stage::kImpl, "SW-2"}});
  const Trace whole_run = build_trace(manifest, whole(manifest), scan);
  // The narrowed scope names SYS-1 alone, which leaves the other six of the seven requirements
  // beyond it.
  const Trace one = build_trace(manifest, resolve_scope(manifest, {{}, {"SYS-1"}, {}}), scan);
  // SYS-1's deep state depends on SW-1, SW-2 and the tests below them, so narrowing the scope must
  // not drop these from the rollup.
  EXPECT_EQ(states_of(manifest, whole_run), states_of(manifest, one));
  ASSERT_EQ(1U, one.requirements.size());
  EXPECT_EQ(6U, one.beyond_scope.size());
  // Only SW-2's evidence is counted, and once, wherever it was traced.
  EXPECT_EQ(1U, traced(one, "SW-2").stage(Stage::kImpl).evidence.size());
  for (const Finding& finding : one.findings) {
    // A finding without a requirement id passes, because the fallback equals the expected value.
    // One that names another requirement fails.
    EXPECT_EQ("SYS-1", finding.requirement_id.value_or("SYS-1")) << finding.message;
  }
}

TEST(Hierarchy, AManifestWithoutTheModelHasNoStandings) {
  Manifest manifest = tree();
  // The links stay in place and only the flag is cleared, which shows that the flag decides. The
  // narrow scope would otherwise leave requirements beyond it.
  manifest.uses_model = false;
  const Trace trace =
      build_trace(manifest, resolve_scope(manifest, {{}, {"SYS-1"}, {}}), scan_of({kAllTags[0]}));
  EXPECT_TRUE(trace.standings.empty());
  EXPECT_TRUE(trace.beyond_scope.empty());
}

// A hundred thousand requirements in one chain: the rollup and the levels need no stack of
// that depth.
TEST(Hierarchy, AChainOfAHundredThousandRollsUpWithoutRecursion) {
  constexpr std::size_t kLength = 100'000;
  // Filled by hand without the parser, so the index by id and the lists of children must be set
  // here too and agree with the refines links.
  Manifest manifest;
  manifest.uses_model = true;
  for (std::size_t i = 0; i < kLength; ++i) {
    Requirement requirement;
    requirement.id = fmt::format("R-{}", i);
    requirement.required_stages = {Stage::kImpl};
    requirement.line = i + 1;
    if (i > 0) {
      // R-1 refines R-0, R-2 refines R-1 and so on, which makes R-0 the top and puts R-i at level
      // i + 1.
      requirement.refines.push_back({fmt::format("R-{}", i - 1), i + 1, 1});
    }
    manifest.requirements.push_back(std::move(requirement));
    // The id is read from the stored element, as `requirement` has just been moved from.
    manifest.requirement_positions.emplace(manifest.requirements.back().id, i);
  }
  manifest.children.resize(kLength);
  // The last requirement has no child, so its list stays empty.
  for (std::size_t i = 0; i + 1 < kLength; ++i) {
    manifest.children[i].push_back(i + 1);
  }
  std::vector<TagRow> tags;
  std::vector<std::string> ids;
  // The last requirement, R-99999, gets no tag. Its missing stage has to climb 99,999 links to
  // show in the deep state of R-0.
  for (std::size_t i = 0; i + 1 < kLength; ++i) {
    ids.push_back(fmt::format("R-{}", i));
  }
  // A separate loop, because the tags hold views into `ids`. Growing that vector while views exist
  // could move the strings and leave the views dangling.
  for (const std::string& id : ids) {
    tags.push_back({Stage::kImpl, id});
  }
  const Trace trace = build_trace(manifest, whole(manifest), scan_of(tags));
  ASSERT_EQ(kLength, trace.standings.size());
  EXPECT_EQ(RequirementState::kCovered, trace.standings.front().own);
  EXPECT_EQ(RequirementState::kMissing, trace.standings.front().deep_state);
  EXPECT_FALSE(trace.standings.front().deep_covered);
  EXPECT_EQ(kLength, trace.standings.back().level);
}

TEST(Hierarchy, LevelsThatLackAParentOrChildAreFindingsAtTheRequirementsId) {
  Manifest manifest = parse_manifest(
      "[types]\n"
      "SYS = { description = \"System\" }\n"
      "SW = { description = \"Software\" }\n"
      "TST = { description = \"Test\" }\n"
      "[[requirements]]\nid = \"SYS-1\"\ntype = \"SYS\"\nrequired_stages = []\n"
      "[[requirements]]\nid = \"SYS-2\"\ntype = \"SYS\"\nrequired_stages = []\n"
      "[[requirements]]\nid = \"SW-1\"\ntype = \"SW\"\nrequired_stages = []\n"
      "[[requirements]]\nid = \"SW-2\"\ntype = \"SW\"\nrequired_stages = []\n"
      "[[requirements]]\nid = \"SW-3\"\ntype = \"SW\"\nrequired_stages = [\"impl\"]\n"
      "[[requirements]]\nid = \"SW-4\"\ntype = \"SW\"\nrequired_stages = [\"impl\"]\n"
      "[[requirements]]\nid = \"T-1\"\ntype = \"TST\"\nrequired_stages = []\n"
      "[[requirements]]\nid = \"T-2\"\ntype = \"TST\"\nrequired_stages = []\n"
      "[[requirements]]\nid = \"FREE\"\nrequired_stages = []\n");
  // The second list holds the rules by type: a SYS must be refined by a SW, a SW must refine a
  // SYS, and a TST must refine a SW or a SYS. SYS-1 is satisfied through SW-1, while SYS-2 has
  // only the obsolete SW-3.
  apply_model(manifest,
              {// A parent of the right type.
               {"SW-1", {"SYS-1"}},
               // No parent, on purpose.
               {"SW-2", {}, std::nullopt, true},
               // Obsolete: never judged, and no child that satisfies SYS-2's rule.
               {"SW-3", {"SYS-2"}, "obsolete"},
               // A parent of the wrong type, and a missing stage before it.
               {"SW-4", {"SW-1"}},
               // Either listed type will do.
               {"T-1", {"SYS-1"}},
               {"T-2", {}},
               // A requirement without a type has no rule.
               {"FREE", {}}},
              {{"SYS", {}, {"SW"}}, {"SW", {"SYS"}}, {"TST", {"SW", "SYS"}}});

  struct Expected {
    FindingCode code;
    std::string_view id;
    std::string_view message;
  };

  // Findings come in manifest order, and within SW-4 the missing stage comes before the missing
  // parent. The proposed ids belong to the first requirement of the first type the rule lists:
  // SYS-1 for SW-4, SW-1 for T-2.
  constexpr Expected kExpected[] = {
      {FindingCode::kMissingChild, "SYS-2",
       "SYS-2 is refined by no SW requirement (add a SW requirement with refines = [\"SYS-2\"])"},
      {FindingCode::kMissingStage, "SW-4", "missing impl evidence"},
      {FindingCode::kMissingParent, "SW-4",
       "SW-4 refines no SYS requirement (add refines = [\"SYS-1\"] or derived = true)"},
      {FindingCode::kMissingParent, "T-2",
       "T-2 refines no SW or SYS requirement (add refines = [\"SW-1\"] or derived = true)"},
  };
  const Trace trace = build_trace(manifest, whole(manifest), scan_of({}));
  // Stops the test on a different count, because the loop below uses the same index for both lists
  // and would read past the expected ones.
  ASSERT_EQ(std::size(kExpected), trace.findings.size());
  for (std::size_t i = 0; i < trace.findings.size(); ++i) {
    const Finding& finding = trace.findings[i];
    const Requirement& requirement = *manifest.find_requirement(kExpected[i].id);
    SCOPED_TRACE(finding.message);
    EXPECT_EQ(finding_code_name(kExpected[i].code), finding_code_name(finding.code));
    // The fallbacks here and below turn an absent field into a plain mismatch, where reading an
    // empty optional directly would not give a useful message.
    EXPECT_EQ(kExpected[i].id, finding.requirement_id.value_or(""));
    EXPECT_EQ(kExpected[i].message, finding.message);
    EXPECT_EQ(std::string(kManifestName), finding.path.value_or(""));
    EXPECT_EQ(requirement.line, finding.line.value_or(0));
    EXPECT_EQ(id_column(requirement), finding.column);
    // Of these findings only a missing stage may carry a stage; one about a parent or child
    // concerns the requirement as a whole.
    EXPECT_FALSE(finding.stage.has_value() && finding.code != FindingCode::kMissingStage);
  }
  // SW-3 lacks its impl evidence, yet it is reported as obsolete and appears in none of the
  // expected findings.
  EXPECT_EQ(RequirementState::kObsolete, requirement_state(traced(trace, "SW-3")));
}

TEST(Hierarchy, TheChildrenFirstOrderLeavesACycleOut) {
  Manifest manifest = tree();
  // T-2 back up to SYS-1, a cycle a report rebuilt by hand could hold.
  manifest.children[manifest.requirement_positions.at("T-2")].push_back(0);
  // The new link closes the loop SYS-1, SW-1, T-1, T-2 and back to SYS-1. No member of it can come
  // after all its children, so the order holds fewer than the seven requirements.
  const auto order = children_first(manifest);
  EXPECT_LT(order.size(), manifest.requirements.size());
  // Building the trace must still come to an end and give every requirement a standing, including
  // those left out of the order.
  Trace trace = build_trace(manifest, whole(manifest), scan_of({}));
  EXPECT_EQ(manifest.requirements.size(), trace.standings.size());
}

}  // namespace
}  // namespace tool
