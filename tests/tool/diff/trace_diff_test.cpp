/*
 * Builds two small projects in memory, each from TOML text and a table of tags, and compares what
 * diff_traces reports between them with lists written by hand. make_side parses the manifest and
 * lays the tags on it as evidence, without scanning a source file; view hands the pair to
 * diff_traces, and places turns reported evidence into path:line words. A trace points into its
 * manifest, so both sides have to stay alive while the diff is taken.
 */
#include "tool/diff/trace_diff.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tool/manifest/manifest.h"

namespace {

using tool::Stage;

struct Tag {
  std::string_view id;
  std::string_view stage;
  std::string_view path;
  std::size_t line;
};

// A manifest and a trace of it that holds `tags`, as a scan would have found them.
struct Side {
  tool::Manifest manifest;
  // Its entries hold pointers to the requirements in `manifest`: a copy of a Side would still
  // point into the one it was copied from.
  tool::Trace trace;

  tool::DiffSide view() const { return {manifest, trace}; }
};

// A tag counts for the requirement whose id it names, in the order of `tags`; a tag whose id the
// manifest lacks is dropped without a word.
std::unique_ptr<Side> make_side(std::string_view toml, const std::vector<Tag>& tags) {
  auto side = std::make_unique<Side>();
  side->manifest = tool::parse_manifest(toml);
  for (const tool::Requirement& requirement : side->manifest.requirements) {
    tool::RequirementTrace traced;
    traced.requirement = &requirement;
    // One slot for each stage of the manifest, required or not, so that stage_index stays in range
    // below, also for a tag of a stage the requirement does not ask for.
    traced.stages.resize(side->manifest.stages.size());
    for (const Stage stage : requirement.required_stages) {
      traced.stages[tool::stage_index(stage)].required = true;
    }
    for (const Tag& tag : tags) {
      if (tag.id == requirement.id) {
        // A stage name the manifest does not know has no value, and value() throws: a slip in a
        // test's table ends that test instead of losing the tag.
        const Stage stage = side->manifest.stages.find(tag.stage).value();
        traced.stages[tool::stage_index(stage)].evidence.push_back(
            {std::string(tag.path), tag.line, std::nullopt, {}});
      }
    }
    // A requirement without tags is added too, with no evidence, as REQ-B needs in the second test
    // once its tag is gone.
    side->trace.requirements.push_back(std::move(traced));
  }
  return side;
}

std::vector<std::string> places(const std::vector<tool::EvidencePlace>& list) {
  std::vector<std::string> words;
  for (const auto& place : list) {
    words.push_back(place.path + ":" + std::to_string(place.line));
  }
  return words;
}

constexpr std::string_view kOne =
    "[[requirements]]\nid = \"REQ-A\"\nrequired_stages = [\"impl\"]\n";

// Lines added above a tag move it; only what a file gained or lost on balance is evidence
// gained or lost, and a tag moved to another file is both.
TEST(TraceDiff, ATagMovedWithinItsFileIsNoChange) {
  const auto before = make_side(kOne, {{"REQ-A", "impl", "src/a.rs", 1},
                                       {"REQ-A", "impl", "src/b.rs", 4},
                                       {"REQ-A", "impl", "src/c.rs", 2}});
  const auto after = make_side(kOne, {{"REQ-A", "impl", "src/a.rs", 3},
                                      {"REQ-A", "impl", "src/a.rs", 9},
                                      {"REQ-A", "impl", "src/d.rs", 2}});
  const tool::TraceDiff diff = tool::diff_traces(before->view(), after->view());
  ASSERT_EQ(1u, diff.evidence.size());
  EXPECT_EQ("impl", diff.evidence[0].stage);
  EXPECT_EQ((std::vector<std::string>{"src/a.rs:9", "src/d.rs:2"}),
            places(diff.evidence[0].gained));
  EXPECT_EQ((std::vector<std::string>{"src/b.rs:4", "src/c.rs:2"}), places(diff.evidence[0].lost));
  // REQ-A has impl evidence on both sides, so its state stays the same.
  EXPECT_TRUE(diff.states.empty());
  EXPECT_TRUE(diff.changed.empty());
}

TEST(TraceDiff, ComparesAttributesAcrossDeclarationsAndLeavesObsoleteOnesUnjudged) {
  const auto before = make_side(
      "[attributes]\nasil = { description = \"level\" }\nowner = { description = \"who\" }\n"
      "[[requirements]]\nid = \"REQ-A\"\nasil = \"B\"\nowner = \"ann\"\n"
      "required_stages = [\"impl\"]\n"
      "[[requirements]]\nid = \"REQ-B\"\nrequired_stages = [\"impl\"]\n",
      {{"REQ-A", "impl", "a.rs", 1}, {"REQ-B", "impl", "a.rs", 2}});
  const auto after = make_side(
      "[attributes]\nasil = { description = \"level\" }\n"
      "[[requirements]]\nid = \"REQ-A\"\nasil = \"C\"\nrequired_stages = [\"impl\"]\n"
      "[[requirements]]\nid = \"REQ-B\"\nstatus = \"obsolete\"\nrequired_stages = [\"impl\"]\n",
      {{"REQ-A", "impl", "a.rs", 1}});
  const tool::TraceDiff diff = tool::diff_traces(before->view(), after->view());
  ASSERT_EQ(2u, diff.changed.size());
  const auto& attributes = diff.changed[0].attributes;
  ASSERT_EQ(2u, attributes.size());
  EXPECT_EQ("asil", attributes[0].name);
  EXPECT_EQ("B", attributes[0].before);
  EXPECT_EQ("C", attributes[0].after);
  EXPECT_EQ("owner", attributes[1].name);
  EXPECT_EQ("ann", attributes[1].before);
  // The second manifest neither declares owner nor sets it; the attribute is still listed, with
  // nothing after it.
  EXPECT_EQ(std::nullopt, attributes[1].after);
  ASSERT_EQ(1u, diff.changed[1].attributes.size());
  EXPECT_EQ("status", diff.changed[1].attributes[0].name);
  EXPECT_EQ(std::nullopt, diff.changed[1].attributes[0].before);
  EXPECT_EQ("obsolete", diff.changed[1].attributes[0].after);
  // REQ-B lost its only tag, yet an obsolete requirement is never judged: no state changed.
  EXPECT_TRUE(diff.states.empty());
  // The lost tag itself is reported all the same; only the judgement is left out.
  ASSERT_EQ(1u, diff.evidence.size());
  EXPECT_EQ("REQ-B", diff.evidence[0].id);
}

// A declared stage is the same stage on both sides by its name, wherever [stages] puts it;
// one only a side declares has its evidence on that side alone.
TEST(TraceDiff, DeclaredStagesAreMatchedByName) {
  const auto before = make_side(
      "[stages]\nreview = { description = \"read\" }\nsafety = { description = \"judged\" }\n"
      "[[requirements]]\nid = \"REQ-A\"\nrequired_stages = [\"review\", \"safety\"]\n",
      {{"REQ-A", "review", "a.rs", 1}, {"REQ-A", "safety", "a.rs", 2}});
  // audit now stands first and pushes review to second place. Compared by position, review would
  // meet audit; matched by name, its tag at a.rs:1 is the same on both sides and gives no entry.
  const auto after = make_side(
      "[stages]\naudit = { description = \"new\" }\nreview = { description = \"read\" }\n"
      "[[requirements]]\nid = \"REQ-A\"\nrequired_stages = [\"audit\", \"review\"]\n",
      {{"REQ-A", "review", "a.rs", 1}, {"REQ-A", "audit", "a.rs", 3}});
  const tool::TraceDiff diff = tool::diff_traces(before->view(), after->view());
  ASSERT_EQ(2u, diff.evidence.size());
  EXPECT_EQ("audit", diff.evidence[0].stage);
  EXPECT_EQ(std::vector<std::string>{"a.rs:3"}, places(diff.evidence[0].gained));
  EXPECT_EQ("safety", diff.evidence[1].stage);
  EXPECT_EQ(std::vector<std::string>{"a.rs:2"}, places(diff.evidence[1].lost));
  ASSERT_EQ(1u, diff.changed.size());
  EXPECT_EQ(std::vector<std::string>{"audit"}, diff.changed[0].required_stages.added);
  EXPECT_EQ(std::vector<std::string>{"safety"}, diff.changed[0].required_stages.removed);
}

}  // namespace
