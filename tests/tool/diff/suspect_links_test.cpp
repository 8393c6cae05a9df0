// Which links diff names as become suspect, from two sides traced as check traces them.
#include "tool/diff/suspect_links.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tool/diff/trace_diff.h"
#include "tool/manifest/fingerprint.h"
#include "tool/manifest/manifest.h"
#include "tool/scan/scan.h"
#include "tool/trace/scope.h"
#include "tool/trace/trace.h"

namespace tool {
namespace {

// SW-1 refines SYS-1; "{stamp}" stands for the stamp its refines entry carries.
constexpr std::string_view kManifest = R"([[requirements]]
id = "SYS-1"
text = "{text}"
required_stages = ["impl"]

[[requirements]]
id = "SW-1"
refines = ["SYS-1@{stamp}"]
required_stages = []
)";

// SYS-1's current stamp on a side whose statement is `text`.
std::string stamp_of(std::string_view text) {
  const Manifest manifest = parse_manifest(fmt::format(
      "[[requirements]]\nid = \"SYS-1\"\ntext = \"{}\"\nrequired_stages = [\"impl\"]\n", text));
  return ProjectFingerprints(manifest).stamp(0);
}

// One side: SYS-1 says `text`, SW-1's entry and a tag in src/a.c at `tag_line` carry `stamp`.
struct Side {
  Manifest manifest;
  ScanResult scan;
  Trace trace;

  Side(std::string_view text, const std::string& stamp, std::size_t tag_line)
      : manifest(parse_manifest(fmt::format(fmt::runtime(kManifest), fmt::arg("text", text),
                                            fmt::arg("stamp", stamp)))) {
    scan.files = {{"src/a.c", {{Stage::kImpl, "SYS-1", tag_line, 4, stamp, 0}}, {}, {}}};
    trace = build_trace(manifest, resolve_scope(manifest, ScopeRequest{}), scan);
  }

  DiffSide view() const { return {manifest, trace}; }
};

std::vector<std::string> listed(const Side& before, const Side& after) {
  std::vector<std::string> words;
  for (const DiffSuspectLink& link : find_suspect_links(before.view(), after.view())) {
    words.push_back(fmt::format("{} {} {}:{}", link.id, link_role(link), link.path, link.line));
  }
  return words;
}

TEST(SuspectLinks, AChangedRequirementMakesItsTagsAndChildrensEntriesSuspect) {
  const std::string stamp = stamp_of("keep it full");
  const Side before("keep it full", stamp, 1);
  const Side after("keep it below the rim", stamp, 1);
  EXPECT_EQ(
      (std::vector<std::string>{"SYS-1 refined by SW-1 quillmark.toml:8", "SYS-1 impl src/a.c:1"}),
      listed(before, after));
  // Read backwards, the later side is the first one, whose links are current.
  EXPECT_TRUE(listed(after, before).empty());
}

TEST(SuspectLinks, ALinkSuspectOnBothSidesIsNoNewsWhereverItMoved) {
  const std::string old_stamp = stamp_of("keep it full");
  const Side before("keep it below the rim", old_stamp, 1);
  const Side after("keep it below the rim", old_stamp, 9);
  EXPECT_TRUE(listed(before, after).empty());
  // Stamped anew on the later side, the links are current again: nothing became suspect.
  const Side reviewed("keep it below the rim", stamp_of("keep it below the rim"), 1);
  EXPECT_TRUE(listed(before, reviewed).empty());
  // Stamped with yet another version, the link is suspect for another reason.
  const Side restamped("keep it below the rim", stamp_of("keep it empty"), 1);
  EXPECT_EQ(
      (std::vector<std::string>{"SYS-1 refined by SW-1 quillmark.toml:8", "SYS-1 impl src/a.c:1"}),
      listed(before, restamped));
}

TEST(SuspectLinks, TheDiffOfTwoSidesCountsThem) {
  const std::string stamp = stamp_of("keep it full");
  const Side before("keep it full", stamp, 1);
  const Side after("keep it below the rim", stamp, 1);
  const TraceDiff diff = diff_traces(before.view(), after.view());
  ASSERT_EQ(2U, diff.suspect.size());
  EXPECT_EQ("SW-1", diff.suspect[0].child);
  EXPECT_EQ("", diff.suspect[0].stage);
  EXPECT_EQ("impl", diff.suspect[1].stage);
  EXPECT_FALSE(diff.empty());
}

}  // namespace
}  // namespace tool
