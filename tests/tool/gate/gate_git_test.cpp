// Gating a change: a project of two commits with a known delta, checked against the first
// commit's report and against the files the second commit changed.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/report_reading.h"
#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

using nlohmann::json;

constexpr std::string_view kManifest =
    "[scan]\nroots = [\"src\"]\n"
    "[[requirements]]\nid = \"REQ-A-001\"\nrequired_stages = [\"impl\"]\n"
    "[[requirements]]\nid = \"REQ-B-001\"\nrequired_stages = [\"impl\"]\n"
    "[[requirements]]\nid = \"REQ-C-001\"\nrequired_stages = [\"impl\"]\n";

class Gate : public testing::Test {
 protected:
  // Commit 1: a.rs holds a malformed tag, b.rs an undeclared requirement and REQ-C-001's
  // evidence, c.rs REQ-A-001's; REQ-B-001 has none. Commit 2 fixes a.rs, moves c.rs's tag
  // down two lines and adds d.rs with a new malformed tag; b.rs stays as it was.
  void SetUp() override {
    git({"init", "-q", "."});
    project_.write("quillmark.toml", kManifest);
    project_.write("src/a.rs", "// [impl -> x]\n");
    project_.write("src/b.rs", "// [impl->REQ-NOPE-1]\n// [impl->REQ-C-001]\n");
    project_.write("src/c.rs", "// [impl->REQ-A-001]\n");
    commit("one");
    baseline_ = (reports_.path() / "baseline.json").string();
    // The baseline has to be taken here, while the tree is still that of commit one. The temporary
    // stream closes at the end of the statement, so the file is complete before a later check
    // reads it.
    std::ofstream(baseline_) << run({"check", "--json"}).out;
    project_.write("src/a.rs", "// fixed\n");
    project_.write("src/c.rs", "\n\n// [impl->REQ-A-001]\n");
    project_.write("src/d.rs", "// [unit -> y]\n");
    commit("two");
  }

  // The identity goes in by -c, ahead of the subcommand, so commits work without any git
  // configuration on the machine. A failed ASSERT ends this helper alone; SetUp goes on.
  void git(std::vector<std::string> arguments) const {
    std::vector<std::string> words = {"-c", "user.name=t", "-c", "user.email=t@example.com"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const auto output = tool_test::run_child("/usr/bin/git", words, project_.path());
    ASSERT_EQ(0, output.exit_code) << output.err;
  }

  // -A stages new files as well as edits; git diff against a revision would not list d.rs while it
  // was untracked.
  void commit(const std::string& message) const {
    git({"add", "-A"});
    git({"commit", "-q", "-m", message});
  }

  tool_test::ChildOutput run(std::vector<std::string> arguments) const {
    return tool_test::run_child(QUILLMARK_PATH, arguments, project_.path());
  }

  // EXPECT stands here because ASSERT needs a function that returns void. Output that is not JSON
  // makes parse throw, which fails the test too.
  json run_json(std::vector<std::string> arguments, int status) const {
    const auto output = run(arguments);
    EXPECT_EQ(status, output.exit_code) << output.out << output.err;
    return json::parse(output.out);
  }

  tool_test::ScratchDir project_;
  // Apart from project_, so that add -A does not commit the baseline.
  tool_test::ScratchDir reports_;
  std::string baseline_;
};

TEST_F(Gate, BaselineFailsOnlyOnNewFindingsAndListsTheFixed) {
  const json report = run_json({"check", "--json", "--baseline", baseline_}, 1);
  EXPECT_EQ(std::vector<std::string>{"malformed_tag src/d.rs:1"},
            tool_test::places(report.at("findings")));
  // Three findings in the baseline less the one fixed in a.rs.
  EXPECT_EQ(2, report.at("baseline").at("known"));
  EXPECT_EQ(std::vector<std::string>{"malformed_tag src/a.rs:1"},
            tool_test::places(report.at("baseline").at("fixed")));
  EXPECT_EQ(1, report.at("summary").at("findingCount"));

  // Left uncommitted, as check reads the working tree. The two known findings remain, yet the
  // status drops to 0.
  project_.write("src/d.rs", "// [unit->REQ-A-001]\n");
  const json fixed = run_json({"check", "--json", "--baseline", baseline_}, 0);
  EXPECT_TRUE(fixed.at("findings").empty());
}

TEST_F(Gate, ChangedSinceKeepsFindingsAboutChangedFilesAndWholeCoverage) {
  const json report = run_json({"check", "--json", "--changed-since", "HEAD~1"}, 1);
  // b.rs did not change: its undeclared id is left out, yet its evidence of REQ-C-001 counts.
  EXPECT_EQ(
      (std::vector<std::string>{"missing_stage quillmark.toml:7", "malformed_tag src/d.rs:1"}),
      tool_test::places(report.at("findings")));
  EXPECT_EQ(1, report.at("changedSince").at("outsideChange"));
  // Index 2 is REQ-C-001, third in the manifest.
  EXPECT_EQ(true, report.at("requirements").at(2).at("covered"));
}

TEST_F(Gate, BothTogetherGateOnlyTheChangedFiles) {
  const json report =
      run_json({"check", "--json", "--changed-since", "HEAD~1", "--baseline", baseline_}, 1);
  EXPECT_EQ(std::vector<std::string>{"malformed_tag src/d.rs:1"},
            tool_test::places(report.at("findings")));
  // One, not two: b.rs's finding is outside the change, so it counts neither as known nor, though
  // absent from the findings, as fixed.
  EXPECT_EQ(1, report.at("baseline").at("known"));
  EXPECT_EQ(std::vector<std::string>{"malformed_tag src/a.rs:1"},
            tool_test::places(report.at("baseline").at("fixed")));
}

TEST_F(Gate, UnknownRevisionOrBaselineIsAnInvalidArgument) {
  const auto revision = run({"check", "--changed-since", "no-such-ref"});
  EXPECT_EQ(2, revision.exit_code);
  // Only the start is compared, since git's own words follow it.
  EXPECT_NE(std::string::npos,
            revision.err.find("error: invalid argument: --changed-since \"no-such-ref\": git diff "
                              "failed: "))
      << revision.err;
  const auto baseline = run({"check", "--baseline", "missing.json"});
  EXPECT_EQ(2, baseline.exit_code);
  EXPECT_EQ(
      "error: invalid argument: --baseline \"missing.json\": No such file or directory; give a "
      "report written by check --json\n",
      baseline.err);
}

}  // namespace
