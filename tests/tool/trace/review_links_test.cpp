/*
 * Checks how build_trace judges the version stamps written on refines entries, tags and reviews.
 * trace_tree fills the placeholders of one small manifest twice: the old statements yield the
 * stamps, then the edited statements are parsed with those old stamps in place, so a link is out
 * of date just where an edit touched its target. The scan result is made by hand, with no source
 * file read. The table tests flatten the findings with summary and compare them in order, another
 * compares whole messages, and the last two parse short manifests of their own.
 */
#include "tool/trace/review_links.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tool/manifest/fingerprint.h"
#include "tool/manifest/manifest.h"
#include "tool/trace/trace.h"

namespace tool {
namespace {

// A small tree: SYS-1 is refined by SW-1 and SW-2, and src/brake.c tags SW-1 and SW-2.
// "{SYS-1}" and the like stand for the stamps written: the current short fingerprint unless
// a row says otherwise. The statements are "{text:ID}" so that a row can change one.
constexpr std::string_view kTree = R"([review]
stamps = "{stamps}"
requirements = "{requirements}"

[[requirements]]
id = "SYS-1"
text = "{text:SYS-1}"
reviewed = "{SYS-1}"
required_stages = []

[[requirements]]
id = "SW-1"
text = "{text:SW-1}"
refines = ["SYS-1{@SYS-1}"]
reviewed = "{SW-1}"
required_stages = ["impl"]

[[requirements]]
id = "SW-2"
text = "{text:SW-2}"
status = "{status:SW-2}"
refines = ["SYS-1{@SYS-1}"]
required_stages = []
)";

// The rows fill this by position, so the order of the fields matters: `stamps` and `requirements`
// are both strings, and swapping them would still compile while changing what the rows test.
struct TreeEdit {
  // The statement of each requirement changed since the stamps were written.
  std::vector<std::string> changed{};
  // With "required", a link without a stamp is a finding; with "optional", only a stamp that is
  // there and differs is one.
  std::string stamps = "optional";
  // With "required", a requirement not reviewed at its current version is a finding. With
  // "optional" it is not, even when its reviewed stamp is old.
  std::string requirements = "optional";
  // Links written without a stamp.
  bool unstamped = false;
  // Goes into both the old and the new version, so it is not itself a change since the stamps were
  // written.
  std::string status_of_sw2 = "approved";
  // Left empty, it selects the whole project.
  ScopeRequest scope{};
};

// The search resumes after the inserted text, so a `to` that contains `from` is not expanded
// again. `from` must not be empty: an empty string is found at every position and the loop would
// not end.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Takes the text by value, so trace_tree can call it twice on the same template: first with no
// changes for the old version, then with the edit's list. An id missing from the list in the loop
// would keep its "{text:ID}" placeholder as its statement.
std::string statements(std::string text, const std::vector<std::string>& changed) {
  for (const std::string_view id : {"SYS-1", "SW-1", "SW-2"}) {
    const bool edited = std::find(changed.begin(), changed.end(), id) != changed.end();
    text = replaced(text, "{text:" + std::string(id) + "}",
                    edited ? "the new statement" : "the old statement");
  }
  return text;
}

struct Traced {
  Manifest manifest;
  Trace trace;
};

// The tree, stamped as of the old statements, then with `edit` applied.
Traced trace_tree(const TreeEdit& edit) {
  // These three are filled before the versions part, so that old and new differ only in their
  // statements and stamps.
  std::string text = replaced(std::string(kTree), "{stamps}", edit.stamps);
  text = replaced(text, "{requirements}", edit.requirements);
  text = replaced(text, "{status:SW-2}", edit.status_of_sw2);
  // Stamps never enter a fingerprint: the old version's can be had from any stamp.
  const Manifest old = parse_manifest(
      replaced(replaced(statements(text, {}), "{@SYS-1}", ""), "reviewed = \"{", "# \"{"));
  // No stamp exists yet when `old` is parsed. Its refines entries therefore lose their
  // placeholder, and each reviewed line became a TOML comment: `reviewed = "{SYS-1}"` turned into
  // `# "{SYS-1}"`.
  const ProjectFingerprints fingerprints(old);
  std::map<std::string, std::string> stamps;
  // Fingerprints go by position in old.requirements; the map makes them available by id for the
  // replacements below.
  for (std::size_t i = 0; i < old.requirements.size(); ++i) {
    stamps[old.requirements[i].id] = fingerprints.stamp(i);
  }
  text = statements(text, edit.changed);
  // The "@" belongs to the placeholder, so an unstamped entry reads "SYS-1" and a stamped one
  // "SYS-1@" with the stamp. "{@SYS-1}" does not contain "{SYS-1}", so the next replacement
  // touches only the reviewed line.
  text = replaced(text, "{@SYS-1}", edit.unstamped ? "" : "@" + stamps["SYS-1"]);
  text = replaced(text, "{SYS-1}", stamps["SYS-1"]);
  text = replaced(text, "{SW-1}", stamps["SW-1"]);
  // The manifest is put in its place first, and the trace is then built from that very object.
  Traced traced{parse_manifest(text), {}};
  ScanResult scan;
  FileScan file{"src/brake.c", {}, {}, {}};
  file.tags.push_back({Stage::kImpl, "SW-1", 3, 4,
                       edit.unstamped ? std::nullopt : std::optional<std::string>(stamps["SW-1"])});
  file.tags.push_back({Stage::kImpl, "SW-2", 7, 4,
                       edit.unstamped ? std::nullopt : std::optional<std::string>(stamps["SW-2"])});
  scan.files.push_back(std::move(file));
  traced.trace = build_trace(traced.manifest, resolve_scope(traced.manifest, edit.scope), scan);
  return traced;
}

// Each finding as "code requirement place".
std::vector<std::string> summary(const Trace& trace) {
  std::vector<std::string> found;
  for (const Finding& finding : trace.findings) {
    found.push_back(fmt::format("{} {} {}", finding_code_name(finding.code),
                                finding.requirement_id.value_or(""),
                                finding_place(finding, false)));
  }
  return found;
}

TEST(ReviewLinks, AChangeMakesTheLinksBelowItSuspectAndNothingAbove) {
  struct Row {
    std::string_view what;
    TreeEdit edit;
    std::vector<std::string> findings;
  };

  const Row kRows[] = {
      {"nothing changed", {}, {}},
      {"a parent changed: both children's refines entries",
       {{"SYS-1"}},
       {"suspect_link SYS-1 quillmark.toml:14", "suspect_link SYS-1 quillmark.toml:22"}},
      {"a child changed: its tag only, not its parent's review",
       {{"SW-1"}, "optional", "required"},
       {"unreviewed SW-1 quillmark.toml:12", "unreviewed SW-2 quillmark.toml:19",
        "suspect_link SW-1 src/brake.c:3"}},
      {"an obsolete child is never judged",
       {{"SYS-1", "SW-2"}, "optional", "optional", false, "obsolete"},
       {"suspect_link SYS-1 quillmark.toml:14"}},
      {"in scope through the child whose entry it is",
       {{"SYS-1"}, "optional", "optional", false, "approved", {{}, {"SW-2"}}},
       {"suspect_link SYS-1 quillmark.toml:22"}},
      {"in scope through the parent it names",
       {{"SYS-1", "SW-1"}, "optional", "optional", false, "approved", {{}, {"SYS-1"}}},
       {"suspect_link SYS-1 quillmark.toml:14", "suspect_link SYS-1 quillmark.toml:22"}},
      {"out of scope", {{"SW-1"}, "optional", "optional", false, "approved", {{}, {"SW-2"}}}, {}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.findings, summary(trace_tree(row.edit).trace));
  }
}

TEST(ReviewLinks, RequiredStampsAndReviews) {
  struct Row {
    std::string_view what;
    TreeEdit edit;
    std::vector<std::string> findings;
  };

  // Changing SYS-1 leaves SW-1 reviewed: a parent's statement is no part of the child's
  // fingerprint. SW-2 has no reviewed line in kTree, so it is unreviewed wherever reviews are
  // required, unless it is obsolete.
  const Row kRows[] = {
      {"unstamped, optional", {{}, "optional", "optional", true}, {}},
      {"unstamped, required",
       {{}, "required", "optional", true},
       {"unstamped_link SYS-1 quillmark.toml:14", "unstamped_link SYS-1 quillmark.toml:22",
        "unstamped_link SW-1 src/brake.c:3", "unstamped_link SW-2 src/brake.c:7"}},
      {"obsolete requirements need none",
       {{}, "required", "required", true, "obsolete"},
       {"unstamped_link SYS-1 quillmark.toml:14", "unstamped_link SW-1 src/brake.c:3"}},
      {"reviews required: one never reviewed",
       {{}, "optional", "required"},
       {"unreviewed SW-2 quillmark.toml:19"}},
      {"reviews required: one changed since",
       {{"SYS-1"}, "optional", "required"},
       {"unreviewed SYS-1 quillmark.toml:6", "suspect_link SYS-1 quillmark.toml:14",
        "unreviewed SW-2 quillmark.toml:19", "suspect_link SYS-1 quillmark.toml:22"}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.findings, summary(trace_tree(row.edit).trace));
  }
}

TEST(ReviewLinks, MessagesNameTheStampAndTheCurrentVersion) {
  const Traced traced = trace_tree({{"SYS-1", "SW-1"}, "optional", "required"});
  // A reference into `traced`, which must outlive it. The stamps in the tree are what make the
  // optional hold a value.
  const TraceReview& review = *traced.trace.review;
  const std::string now_sys = review.of("SYS-1")->stamp;
  const std::string now_sw = review.of("SW-1")->stamp;
  // The same old stamp was written into SYS-1's reviewed line, so it serves both the review
  // message and the two refines messages.
  const std::string old_sys = *traced.manifest.find_requirement("SW-1")->refines[0].stamp;
  const std::string old_sw = traced.manifest.find_requirement("SW-1")->reviewed->stamp;
  std::vector<std::string> messages;
  for (const Finding& finding : traced.trace.findings) {
    messages.push_back(finding.message);
  }
  const std::vector<std::string> expected = {
      fmt::format("requirement \"SYS-1\" is not reviewed at its current version {} (reviewed at "
                  "{}): review its statement and run quillmark review SYS-1",
                  now_sys, old_sys),
      fmt::format("requirement \"SW-1\" is not reviewed at its current version {} (reviewed at "
                  "{}): review its statement and run quillmark review SW-1",
                  now_sw, old_sw),
      fmt::format("\"SW-1\" refines \"SYS-1@{}\", another version of \"SYS-1\" (now {}; the "
                  "fields that changed are not known): check \"SW-1\" against it and run "
                  "quillmark review SYS-1",
                  old_sys, now_sys),
      "requirement \"SW-2\" is not reviewed at its current version " + review.of("SW-2")->stamp +
          " (never reviewed): review its statement and run quillmark review SW-2",
      fmt::format("\"SW-2\" refines \"SYS-1@{}\", another version of \"SYS-1\" (now {}; the "
                  "fields that changed are not known): check \"SW-2\" against it and run "
                  "quillmark review SYS-1",
                  old_sys, now_sys),
      fmt::format("tag [impl->SW-1@{}] was checked against another version of \"SW-1\" (now {}; "
                  "the fields that changed are not known): check it against the requirement and "
                  "run quillmark review SW-1",
                  old_sw, now_sw),
  };
  EXPECT_EQ(expected, messages);
  EXPECT_FALSE(review.of("SYS-1")->reviewed_current);
  // Of the six findings, the two refines entries and the SW-1 tag are suspect links; the other
  // three are missing reviews.
  EXPECT_EQ(3U, review.suspect.size());
}

// The manifest has no [review] table, so the tag's stamp alone decides whether the trace carries a
// review.
TEST(ReviewLinks, NoStampsNoModelNoReview) {
  const Manifest manifest = parse_manifest("[[requirements]]\nid = \"A\"\nrequired_stages = []\n");
  ScanResult scan;
  scan.files.push_back({"a.c", {{Stage::kImpl, "A", 1, 1}}, {}, {}});
  const Trace plain = build_trace(manifest, resolve_scope(manifest, {}), scan);
  EXPECT_FALSE(plain.review.has_value());

  scan.files[0].tags[0].stamp = "abcdef";
  const Trace stamped = build_trace(manifest, resolve_scope(manifest, {}), scan);
  ASSERT_TRUE(stamped.review.has_value());
  EXPECT_TRUE(stamped.review->in_use);
  EXPECT_EQ(1U, stamped.findings.size());
}

// A requirement another tool's file declares is found there, at its own line, by each
// finding about its stamps and review.
TEST(ReviewLinks, TheFindingsOfAnImportedRequirementPointIntoItsFile) {
  Manifest manifest = parse_manifest(
      "[review]\nstamps = \"required\"\nrequirements = \"required\"\n"
      "[[requirements]]\nid = \"A\"\nrequired_stages = []\n"
      "[[requirements]]\nid = \"B\"\nrefines = [\"A@abcdef\"]\nrequired_stages = []\n");
  // Index 1 is B. Its line numbers stay those of the parsed text, id at 8 and refines at 9, so
  // only the path of its findings moves; A stays in quillmark.toml.
  manifest.requirements[1].file = "docs/needs.json";
  const Trace trace = build_trace(manifest, resolve_scope(manifest, {}), ScanResult{});
  std::vector<std::string> places;
  for (const Finding& finding : trace.findings) {
    places.push_back(fmt::format("{} {}:{}", finding_code_name(finding.code),
                                 finding.path.value_or(""), finding.line.value_or(0)));
  }
  // Sorted because this test is about the places, not their order.
  std::sort(places.begin(), places.end());
  EXPECT_EQ(
      (std::vector<std::string>{"suspect_link docs/needs.json:9", "unreviewed docs/needs.json:8",
                                "unreviewed quillmark.toml:5"}),
      places);
  // The suspect list of the review must carry the imported path as well, not just the finding.
  ASSERT_EQ(1U, trace.review->suspect.size());
  EXPECT_EQ("docs/needs.json", trace.review->suspect[0].path);
}

}  // namespace
}  // namespace tool
