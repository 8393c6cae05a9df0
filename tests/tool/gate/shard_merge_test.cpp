// Shards of a check, merged, give the report of one run, byte for byte.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/model_links.h"
#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"
#include "tool/manifest/errors.h"
#include "tool/merge/merge_shards.h"
#include "tool/report/report.h"
#include "tool/report/version.h"
#include "tool/scan/read_manifest.h"
#include "tool/scan/roots.h"
#include "tool/scan/scan.h"

namespace {

namespace fs = std::filesystem;

// Runs the built tool as a child process, so these tests cover its command line, exit codes and
// output streams as well as the merge.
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
      // Of the 40 files, the 8 with a multiple of 5 use the spaced form of the tag. Files 7, 14,
      // 21 and 28 name a requirement the manifest does not have; 35 is caught by the first case.
      // Spreading them over four directories mixes the kinds.
      const std::string line = i % 5 == 0   ? "// [impl -> REQ-A-001]\n"
                               : i % 7 == 0 ? "// [impl->REQ-NOPE-1]\n"
                                            : "// [impl->REQ-A-001]\n";
      project_.write(fmt::format("src/m{}/f{}.rs", i % 4, i), line + "// [unit->REQ-A-001]\n");
    }
    project_.write("docs/a.md", "<!-- [doc->REQ-C-001] -->\n");
    // The length is given because a string built from the literal alone would end at the zero byte
    // and hold just "x".
    project_.write("src/blob.c", std::string("x\0y", 3));
    // A link that leads out of the project. Neither it nor blob.c counts as scanned, as the total
    // in EveryFileIsInExactlyOneShard shows.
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
      // The count is part of the name, so the reports of one round do not overwrite those of
      // another within the same test.
      const fs::path report = reports_.path() / fmt::format("{}-of-{}.json", i, count);
      // The temporary stream is closed at the end of this statement, so the whole report is on
      // disk before the merge reads it.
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
    // A count of 1 is worth a turn: its single report covers all files, yet it still passes
    // through the merge.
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
  // The stamp is made up. The two checks below make sure that it brings both the reviews and a
  // suspect link into the unsharded report; without them the comparison could pass on reports that
  // hold neither.
  project_.write("src/m0/stamped.rs", "// [impl->REQ-B-001@0123ab]\n");
  const auto whole = run({"check", "--json", "--no-cache"});
  ASSERT_NE(std::string::npos, whole.out.find("\"reviewed\"")) << whole.out;
  ASSERT_NE(std::string::npos, whole.out.find("suspect_link")) << whole.out;
  // Starts at 2, since with a single shard there is no other report that lacks the stamp.
  for (std::size_t count = 2; count <= 8; ++count) {
    SCOPED_TRACE(fmt::format("{} shards", count));
    const auto merged = sharded(count, {});
    ASSERT_EQ(whole.out, merged.out) << merged.err;
    ASSERT_EQ(whole.exit_code, merged.exit_code);
  }
}

// Reads the number as text: 16 is the length of the searched key with its quotes, colon and space,
// and stoul stops at the first character that is no digit. A report without the key gives 0, so a
// failed run shows up as a wrong count.
std::size_t files_scanned(const std::string& report) {
  const auto at = report.find("\"filesScanned\": ");
  return at == std::string::npos ? 0 : std::stoul(report.substr(at + 16));
}

TEST_F(ShardMerge, EveryFileIsInExactlyOneShard) {
  std::size_t scanned = 0;
  for (std::size_t i = 1; i <= 4; ++i) {
    scanned += files_scanned(run({"check", "--json", "--shard", fmt::format("{}/4", i)}).out);
  }
  // 41 is the 40 .rs files and docs/a.md. A file scanned by two shards would push the sum above
  // that, and one left out by all of them would pull it below.
  EXPECT_EQ(41U, files_scanned(run({"check", "--json"}).out));
  EXPECT_EQ(41U, scanned);
}

// Each row has one thing wrong. The row with a duplicate also holds all three shards, so the
// repetition is the only reason to refuse it.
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
    // The whole error output is compared, so a second message or a changed file name also fails
    // the row.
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
  // An index below 1, an index above the count, no count, no numbers, and a count of zero. --json
  // is given each time, so the refusal cannot come from its absence, the case tested above.
  for (const char* bad : {"0/2", "3/2", "1", "a/b", "1/0"}) {
    EXPECT_EQ(2, run({"check", "--json", "--shard", bad}).exit_code) << bad;
  }
}

// A project traced across levels, its model set on the parsed manifest as the manifest's
// reader fills it, each run made in this process: SYS-1 <- SW-1, SW-2 (obsolete), SW-3;
// SW-1 <- T-1; SW-3 names no parent, SYS-2 has no child. The tags of each requirement lie in
// many files, so that every shard holds some.
class ShardMergeModel : public testing::Test {
 protected:
  void SetUp() override {
    project_.write("quillmark.toml",
                   "[scan]\nroots = [\"src\"]\n"
                   "[types]\nSYS = { description = \"System\" }\n"
                   "SW = { description = \"Software\" }\n"
                   "[[requirements]]\nid = \"SYS-1\"\ntype = \"SYS\"\nrequired_stages = [\"doc\"]\n"
                   "[[requirements]]\nid = \"SYS-2\"\ntype = \"SYS\"\nrequired_stages = []\n"
                   "[[requirements]]\nid = \"SW-1\"\ntype = \"SW\"\nrequired_stages = [\"impl\"]\n"
                   "[[requirements]]\nid = \"SW-2\"\ntype = \"SW\"\nrequired_stages = [\"impl\"]\n"
                   "[[requirements]]\nid = \"SW-3\"\ntype = \"SW\"\nrequired_stages = [\"impl\"]\n"
                   "[[requirements]]\nid = \"T-1\"\nrequired_stages = [\"impl\", \"unit\"]\n");
    // Three kinds of content over four directories: as 3 and 4 share no factor, the 24 files put
    // each kind in each directory exactly twice. SW-2 and SYS-2 get no tag at all.
    for (int i = 0; i < 24; ++i) {
      const std::string tags = i % 3 == 0   ? "// [impl->SW-1]\n// [unit->T-1]\n"
                               : i % 3 == 1 ? "// [impl->SW-3]\n// [impl->T-1]\n"
                                            : "// [doc->SYS-1]\n";
      project_.write(fmt::format("src/m{}/f{}.rs", i % 4, i), tags);
    }
  }

  // The JSON report of `check --json`, of shard `shard` when given.
  std::string report(const std::vector<std::string>& ids,
                     std::optional<tool::Shard> shard = std::nullopt) const {
    const tool::ProjectFiles project(project_.path());
    // The manifest is read anew on each call and the model is applied before the scope is resolved
    // and the trace built, since both are given this manifest. The refines links exist only in the
    // model set here, not in quillmark.toml.
    tool::Manifest manifest = tool::read_manifest(project);
    // Attributes in the order declared, as the report lists them.
    tool_test::apply_model(manifest,
                           {{"SYS-1",
                             {},
                             "approved",
                             false,
                             "The system shall\nhold.\n",
                             "why",
                             {{"asil", "B"}, {"owner", "ann"}}},
                            {"SW-1", {"SYS-1"}},
                            {"SW-2", {"SYS-1"}, "obsolete"},
                            {"SW-3", {}, "draft"},
                            {"T-1", {"SW-1"}}},
                           {{"SYS", {}, {"SW"}}, {"SW", {"SYS"}}});
    tool::ScanOptions options;
    // The shard has to be given twice: here it goes to the scan, and below in the request it goes
    // to the report writer. Without a shard both stay empty, which gives the report of a whole
    // run.
    options.shard = shard;
    const tool::ScanResult scan =
        tool::scan_project(project, manifest, tool::resolve_roots(project, manifest), options);
    const tool::Scope scope = tool::resolve_scope(manifest, {{}, ids, {}});
    const tool::Trace trace = tool::build_trace(manifest, scope, scan);
    tool::ReportRequest request;
    request.shard = shard;
    std::ostringstream out;
    tool::write_json_report(out, {request, manifest, scope, trace, "demo", nullptr});
    return out.str();
  }

  // The shards' reports of `count`, merged.
  std::string merged(std::size_t count, const std::vector<std::string>& ids) const {
    // The reports are written and closed one by one, then merged in shard order. An exception from
    // merge_shards() passes through to the caller, which the test of an incomplete scope relies
    // on.
    std::vector<fs::path> paths;
    for (std::size_t i = 1; i <= count; ++i) {
      paths.push_back(reports_.path() / fmt::format("{}-of-{}.json", i, count));
      std::ofstream(paths.back()) << report(ids, tool::Shard{i, count});
    }
    const tool::MergedRun run = tool::merge_shards(paths, tool::tool_version());
    // Left without a shard, because the merged report has to equal that of a whole run.
    const tool::ReportRequest request;
    std::ostringstream out;
    // report() passes "demo" where this passes "merged". The tests expect equal text all the same,
    // so they also require that this argument leaves no trace in the JSON.
    tool::write_json_report(out, {request, *run.manifest, run.scope, run.trace, "merged", nullptr});
    return out.str();
  }

  tool_test::ScratchDir project_;
  tool_test::ScratchDir reports_;
};

TEST_F(ShardMergeModel, MergeOfOneToFiveShardsIsTheUnshardedReport) {
  // The scopes hold every requirement under those they judge.
  const std::vector<std::vector<std::string>> scopes = {{}, {"SW-1", "T-1"}, {"SW-3"}};
  for (const auto& ids : scopes) {
    const std::string whole = report(ids);
    // Guards the comparison: if the model had not reached the report, both sides could agree
    // without testing anything about levels.
    ASSERT_NE(std::string::npos, whole.find("\"deep\""));
    for (std::size_t count = 1; count <= 5; ++count) {
      SCOPED_TRACE(fmt::format("{} shards, ids {}", count, fmt::join(ids, " ")));
      EXPECT_EQ(whole, merged(count, ids));
    }
  }
}

TEST_F(ShardMergeModel, AScopeWithoutTheRequirementsUnderItCannotBeMerged) {
  try {
    // SYS-1 is judged alone while SW-1, which refines it, is outside the scope. Writing the shard
    // reports still works; the merge is what refuses, and it names the first shard's file.
    merged(2, {"SYS-1"});
    ADD_FAILURE() << "merged";
  } catch (const tool::InvalidArgument& error) {
    EXPECT_EQ(fmt::format("merge \"{}\": /requirements/0/refinedBy: \"SYS-1\" is refined by "
                          "\"SW-1\", which the report leaves out: merge the shards of a run whose "
                          "scope holds every requirement under those it judges (add --depth)",
                          (reports_.path() / "1-of-2.json").string()),
              error.what());
  }
}

// A shard's report of the model changed where `pointer` says, merged alone: the message of
// the refusal, after the file's name.
TEST_F(ShardMergeModel, MergeNamesTheMemberOfEveryImpossibleValueOfTheModel) {
  struct Row {
    std::string pointer;
    nlohmann::json value;
    std::string message;
  };

  // The indexes follow the order of the manifest: 0 is SYS-1, 1 SYS-2, 2 SW-1, 3 SW-2, 4 SW-3 and
  // 5 T-1. Setting /requirements/5/refinedBy to SYS-1 therefore closes the ring SYS-1, SW-1, T-1,
  // SYS-1, and the row for index 3 makes SW-2 refine itself.
  const Row kRows[] = {
      {"/requirements/0/attributes", nlohmann::json::array(),
       "/requirements/0/attributes: is no object of attribute values"},
      {"/requirements/0/attributes/asil", 3,
       "/requirements/0/attributes/asil: expected a string, found 3"},
      {"/requirements/0/text", false,
       "/requirements/0/text: expected a string or null, found false"},
      {"/requirements/2/refines", "SYS-1",
       "/requirements/2/refines: expected an array, found \"SYS-1\""},
      {"/requirements/0/refinedBy/0", "SW-9",
       "/requirements/0/refinedBy: \"SYS-1\" is refined by \"SW-9\", which the report leaves "
       "out: merge the shards of a run whose scope holds every requirement under those it "
       "judges (add --depth)"},
      {"/requirements/5/refinedBy",
       {"SYS-1"},
       "the requirements refine each other in a cycle; give reports written by check --json"},
      {"/requirements/3/refinedBy",
       {"SW-2"},
       "the requirements refine each other in a cycle; give reports written by check --json"},
      {"/requirements/1/level", 0,
       "/requirements/1/level: expected a level (a whole number from 1), found 0"},
      {"/findings/0/requirementId", nullptr,
       "/findings/0/requirementId: expected a string, found null"},
  };
  // Shard 1 of 1 holds all files and is still a shard's report; one of a whole run would be
  // refused for that reason before its members mattered.
  const std::string whole = report({}, tool::Shard{1, 1});
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pointer);
    // Parsed afresh for each row, so that a report carries one wrong value and the message can
    // only be about that one.
    nlohmann::json json = nlohmann::json::parse(whole);
    // On a JSON object this operator adds a member that is missing instead of failing, so a
    // misspelt pointer would show up only as a wrong or absent refusal.
    json[nlohmann::json::json_pointer(row.pointer)] = row.value;
    const fs::path path = reports_.path() / "hostile.json";
    std::ofstream(path) << json.dump(2);
    try {
      tool::merge_shards({path}, tool::tool_version());
      ADD_FAILURE() << "merged";
    } catch (const tool::InvalidArgument& error) {
      EXPECT_EQ(fmt::format("merge \"{}\": {}", path.string(), row.message), error.what());
    }
  }
}

}  // namespace
