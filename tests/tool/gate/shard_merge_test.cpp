// Shards of a check, merged, give the report of one run, byte for byte.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

namespace fs = std::filesystem;

class ShardMerge : public testing::Test {
 protected:
  void SetUp() override {
    project_.write("quillmark.toml",
                   "[scan]\nroots = [\"src\", \"docs\"]\n"
                   "[[requirements]]\nid = \"REQ-A-001\"\nrequired_stages = [\"impl\", \"unit\"]\n"
                   "[[requirements]]\nid = \"REQ-B-001\"\nrequired_stages = [\"impl\"]\n"
                   "[[requirements]]\nid = \"REQ-C-001\"\nrequired_stages = [\"doc\"]\n"
                   "[[groups]]\nname = \"g\"\nrequirements = [\"REQ-A-001\"]\n");
    for (int i = 0; i < 40; ++i) {
      const std::string line = i % 5 == 0   ? "// [impl -> REQ-A-001]\n"
                               : i % 7 == 0 ? "// [impl->REQ-NOPE-1]\n"
                                            : "// [impl->REQ-A-001]\n";
      project_.write(fmt::format("src/m{}/f{}.rs", i % 4, i), line + "// [unit->REQ-A-001]\n");
    }
    project_.write("docs/a.md", "<!-- [doc->REQ-C-001] -->\n");
    project_.write("src/blob.c", std::string("x\0y", 3));
    fs::create_symlink("/usr", project_.path() / "src" / "outside");
  }

  tool_test::ChildOutput run(std::vector<std::string> arguments) const {
    return tool_test::run_child(QUILLMARK_PATH, arguments, project_.path());
  }

  // Runs the shards of `count` and merges their reports.
  tool_test::ChildOutput sharded(std::size_t count, const std::vector<std::string>& scope) const {
    std::vector<std::string> merge = {"merge", "--json"};
    for (std::size_t i = 1; i <= count; ++i) {
      std::vector<std::string> arguments = {"check", "--json", "--no-cache", "--shard",
                                            fmt::format("{}/{}", i, count)};
      arguments.insert(arguments.end(), scope.begin(), scope.end());
      const fs::path report = reports_.path() / fmt::format("{}-of-{}.json", i, count);
      std::ofstream(report) << run(arguments).out;
      merge.push_back(report.string());
    }
    return run(merge);
  }

  tool_test::ScratchDir project_;
  tool_test::ScratchDir reports_;
};

TEST_F(ShardMerge, MergeOfOneToEightShardsIsTheUnshardedReport) {
  const std::vector<std::vector<std::string>> scopes = {{},
                                                        {"--group", "g"},
                                                        {"--ids", "REQ-B-001"},
                                                        {"--under", "REQ-A-001", "--depth"},
                                                        {"--where", "status=draft"}};
  for (const auto& scope : scopes) {
    std::vector<std::string> whole_arguments = {"check", "--json", "--no-cache"};
    whole_arguments.insert(whole_arguments.end(), scope.begin(), scope.end());
    const auto whole = run(whole_arguments);
    for (std::size_t count = 1; count <= 8; ++count) {
      SCOPED_TRACE(fmt::format("{} shards, scope {}", count, fmt::join(scope, " ")));
      const auto merged = sharded(count, scope);
      ASSERT_EQ(whole.out, merged.out) << merged.err;
      ASSERT_EQ(whole.exit_code, merged.exit_code);
    }
  }
}

// A stamp in one shard's files alone: that shard's report says what is reviewed and the others'
// do not, and the merge says it as the unsharded run does.
TEST_F(ShardMerge, AStampInOneShardGivesTheReviewsOfTheUnshardedReport) {
  project_.write("src/m0/stamped.rs", "// [impl->REQ-B-001@0123ab]\n");
  const auto whole = run({"check", "--json", "--no-cache"});
  ASSERT_NE(std::string::npos, whole.out.find("\"reviewed\"")) << whole.out;
  ASSERT_NE(std::string::npos, whole.out.find("suspect_link")) << whole.out;
  for (std::size_t count = 2; count <= 8; ++count) {
    SCOPED_TRACE(fmt::format("{} shards", count));
    const auto merged = sharded(count, {});
    ASSERT_EQ(whole.out, merged.out) << merged.err;
    ASSERT_EQ(whole.exit_code, merged.exit_code);
  }
}

std::size_t files_scanned(const std::string& report) {
  const auto at = report.find("\"filesScanned\": ");
  return at == std::string::npos ? 0 : std::stoul(report.substr(at + 16));
}

TEST_F(ShardMerge, EveryFileIsInExactlyOneShard) {
  std::size_t scanned = 0;
  for (std::size_t i = 1; i <= 4; ++i) {
    scanned += files_scanned(run({"check", "--json", "--shard", fmt::format("{}/4", i)}).out);
  }
  EXPECT_EQ(41U, files_scanned(run({"check", "--json"}).out));
  EXPECT_EQ(41U, scanned);
}

TEST_F(ShardMerge, MissingDuplicateOrForeignShardIsNamed) {
  for (std::size_t i = 1; i <= 3; ++i) {
    std::ofstream(reports_.path() / fmt::format("{}.json", i))
        << run({"check", "--json", "--shard", fmt::format("{}/3", i)}).out;
  }
  std::ofstream(reports_.path() / "whole.json") << run({"check", "--json"}).out;
  const auto report = [&](std::string_view name) { return (reports_.path() / name).string(); };

  struct Row {
    std::vector<std::string> files;
    std::string message;
  };

  const Row rows[] = {
      {{report("1.json"), report("3.json")},
       "error: invalid argument: shard 2/3 is missing: merge needs the reports of all 3 shards\n"},
      {{report("1.json"), report("2.json"), report("2.json"), report("3.json")},
       fmt::format("error: invalid argument: shard 2/3 is given twice: \"{}\" and \"{}\"\n",
                   report("2.json"), report("2.json"))},
      {{report("whole.json")},
       fmt::format("error: invalid argument: merge \"{}\" is the report of a whole run, not of "
                   "a shard (check --shard I/N --json)\n",
                   report("whole.json"))},
  };
  for (const Row& row : rows) {
    std::vector<std::string> arguments = {"merge", "--json"};
    arguments.insert(arguments.end(), row.files.begin(), row.files.end());
    const auto merged = run(arguments);
    EXPECT_EQ(2, merged.exit_code);
    EXPECT_EQ(row.message, merged.err);
  }
}

TEST_F(ShardMerge, ShardWithoutJsonIsRefused) {
  const auto output = run({"check", "--shard", "1/2"});
  EXPECT_EQ(2, output.exit_code);
  EXPECT_EQ(
      "error: invalid argument: --shard gives a part of a report, for merge: give --json "
      "too\n",
      output.err);
  for (const char* bad : {"0/2", "3/2", "1", "a/b", "1/0"}) {
    EXPECT_EQ(2, run({"check", "--json", "--shard", bad}).exit_code) << bad;
  }
}

}  // namespace
