/*
 * Runs the tag and manifest stamp editors on small inputs held in memory. One path scans a line
 * for tags, turns them into edits and applies those to the same text; the other asks for manifest
 * edits and expects none, only messages. Both give the targets one stamp per requirement, in the
 * manifest's order.
 */
#include "tool/cli/stamp_edits.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tool/lex/tags.h"

namespace tool {
namespace {

// The full value whose first six digits are the short stamp "3f2a9c"; a tag may carry a longer
// prefix of it and still count as current.
constexpr std::string_view kHex = "3f2a9c0d11223344556677889900aabb";

// The file `line` with its tags stamped for requirement A, whose stamp is "3f2a9c".
std::string stamped(std::string_view line, bool only_unstamped = false) {
  const Manifest manifest = parse_manifest("[[requirements]]\nid = \"A\"\nrequired_stages = []\n");
  StampTargets targets;
  targets.stamps = {StampTarget{"3f2a9c", std::string(kHex)}};
  targets.only_unstamped = only_unstamped;
  const std::vector<Span> whole = {{0, line.size()}};
  const FileScan file{"a.c", find_tags(line, whole, manifest.stages).tags, {}, {}};
  return apply_edits(line, tag_stamp_edits(file, line, manifest, targets));
}

TEST(StampEdits, OnlyAnOldStampOrNoneIsWritten) {
  struct Row {
    std::string_view line, stamped;
  };

  // "3f2a9c0d" agrees with kHex in all eight digits and stays, while "3f2a9c0e" differs in the
  // last and is replaced by the short form. In the last row B is not in the manifest, so its tag
  // stays, and the edits after the two-byte é must land on byte offsets.
  constexpr Row kRows[] = {
      {"[impl->A]", "[impl->A@3f2a9c]"},
      {"[impl->A@000000]", "[impl->A@3f2a9c]"},
      {"[impl->A@3f2a9c0d]", "[impl->A@3f2a9c0d]"},
      {"[impl->A@3f2a9c0d11223344556677889900aabb]", "[impl->A@3f2a9c0d11223344556677889900aabb]"},
      {"[impl->A@3f2a9c0e]", "[impl->A@3f2a9c]"},
      {"[impl->B] é [doc->A] [impl->A@abcdef]", "[impl->B] é [doc->A@3f2a9c] [impl->A@3f2a9c]"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(row.stamped, stamped(row.line));
  }
  // With only_unstamped set, the outdated 000000 survives and just the bare tag gains a stamp.
  EXPECT_EQ("[impl->A@000000] [doc->A@3f2a9c]", stamped("[impl->A@000000] [doc->A]", true));
}

// A requirement another tool's file declares has its lines in that file: nothing of it is
// written into quillmark.toml, whose lines those are not, and each is named.
TEST(StampEdits, AnImportedRequirementIsLeftAloneInTheManifest) {
  const std::string text =
      "[[requirements]]\nid = \"A\"\nrequired_stages = []\n"
      "[[requirements]]\nid = \"B\"\nrefines = [\"A\"]\nrequired_stages = []\n";
  Manifest manifest = parse_manifest(text);
  // Parsing ties both requirements to the manifest text; changing the file afterwards makes them
  // look imported while their line numbers still come from that text.
  for (Requirement& requirement : manifest.requirements) {
    requirement.file = "docs/needs.json";
  }
  StampTargets targets;
  targets.stamps = {StampTarget{"3f2a9c", std::string(kHex)},
                    StampTarget{"77b0e1", std::string(kHex)}};
  std::vector<std::string> left_alone;
  EXPECT_TRUE(manifest_stamp_edits(manifest, text, targets, left_alone).empty());
  EXPECT_EQ((std::vector<std::string>{
                "docs/needs.json:6: refines entry \"A\" of \"B\" comes of a file [[sources]] "
                "imports, which review never writes",
                "docs/needs.json:2: \"reviewed\" of \"A\" comes of a file [[sources]] imports, "
                "which review never writes",
                "docs/needs.json:5: \"reviewed\" of \"B\" comes of a file [[sources]] imports, "
                "which review never writes"}),
            left_alone);
}

}  // namespace
}  // namespace tool
