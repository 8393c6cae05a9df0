// Reports that merge and --baseline read may come from anyone: every fault is an invalid
// argument (2) naming the file and, for a value out of kind or range, its JSON pointer.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

using Json = nlohmann::json;

// A value put at a pointer, or the member there removed.
struct Mutation {
  // A JSON pointer, whose array positions count from 0: "/findings/1/line" is the line of the
  // second finding.
  std::string pointer;
  // Empty means remove the member. A JSON null is a value like any other: nullptr in a row puts
  // null there, and std::nullopt takes the member away.
  std::optional<Json> value;
};

// What merge (or --baseline) says after "error: invalid argument: NAME: ".
struct Row {
  Mutation mutation;
  // Compared in full, up to the newline that ends the error, so a change of wording in the tool
  // must be made here too.
  std::string message;
};

// Each test has the tool write a real report of a small project, spoils it or puts something else
// in its place, and hands the file back to merge or check --baseline. Starting from a real report
// leaves the mutation as the one thing that can be refused. The pointers in the tables rest on the
// project of SetUp: finding 0 is REQ-B-001's missing stage, finding 1 the malformed tag in a.c,
// requirement 0 has evidence and skipped entry 0 is blob.c. A change to that project can shift
// them.
class HostileReport : public testing::Test {
 protected:
  void SetUp() override {
    project_.write("quillmark.toml",
                   "[scan]\nroots = [\"src\"]\n"
                   "[[requirements]]\nid = \"REQ-A-001\"\nrequired_stages = [\"impl\"]\n"
                   "[[requirements]]\nid = \"REQ-B-001\"\nrequired_stages = [\"impl\"]\n");
    // A tag, a malformed tag and a binary file: evidence, a missing stage, a finding about a
    // file and a skipped path.
    project_.write("src/a.c", "// [impl->REQ-A-001]\n// [impl -> REQ-A-001]\n");
    // The length is given because a string built from the literal alone would end at the NUL and
    // hold just "x", and the file would no longer be binary.
    project_.write("src/blob.c", std::string("x\0y", 3));
  }

  tool_test::ChildOutput run(std::vector<std::string> arguments) const {
    return tool_test::run_child(QUILLMARK_PATH, arguments, project_.path());
  }

  // The report of `arguments` with `mutation` applied, written to a file of its own.
  std::string mutated(const std::vector<std::string>& arguments, const Mutation& mutation) {
    // The tool runs afresh for each call, so one row's mutation does not carry over into the next.
    Json report = Json::parse(run(arguments).out);
    const Json::json_pointer pointer(mutation.pointer);
    if (mutation.value) {
      // Indexing by pointer creates a member that is absent, so a row can add one to a finding or
      // to the top level as well as replace it.
      report[pointer] = *mutation.value;
    } else {
      // The parent is looked up with at, which throws when it does not exist. Erasing by key works
      // on objects only, so a removal has to name a member, not an array element; a key that is
      // absent is passed over silently.
      report.at(pointer.parent_pointer()).erase(pointer.back());
    }
    return write(report.dump(2));
  }

  std::string write(const std::string& text) {
    // The counter goes up before it is used, giving 1.json, 2.json and so on, so the path in an
    // error message belongs to one report alone.
    const auto path = (reports_.path() / fmt::format("{}.json", ++written_)).string();
    std::ofstream(path) << text;
    return path;
  }

  // The status and the whole of standard error are compared, so an extra warning fails the test as
  // well.
  void expect_refused(const std::vector<std::string>& arguments, const std::string& message) {
    const auto output = run(arguments);
    EXPECT_EQ(2, output.exit_code);
    EXPECT_EQ(fmt::format("error: invalid argument: {}\n", message), output.err);
  }

  tool_test::ScratchDir project_;
  tool_test::ScratchDir reports_;
  int written_ = 0;
};

// The top-level "stages" member of a project whose stages are `names`, the last one judged
// by results as `last_judged` says.
Json stage_list(const std::vector<std::string>& names, const Json& last_judged = false) {
  // `names` must not be empty, as the last element is changed below. `last_judged` is a Json
  // rather than a bool so that a row can put a value of the wrong kind there, such as "no".
  Json list = Json::array();
  for (const std::string& name : names) {
    list.push_back({{"name", name}, {"description", ""}, {"judgedByResults", false}});
  }
  list.back()["judgedByResults"] = last_judged;
  return list;
}

// nested_arrays(2) gives "[[]]". It is built as text because nlohmann's dump calls itself for each
// level, which 100000 levels could take past the end of the stack.
std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST_F(HostileReport, MergeNamesTheFileAndTheMemberOfEveryImpossibleValue) {
  const std::string line = "expected a line number (a whole number from 1), found";
  // Some rows hold values of the right kind that clash with others: shard 2 of 1, or a stage list
  // without the built-ins in order. "Review" is refused at position 4, where "review" passes and
  // only its repeat at 5 is refused. 18446744073709551616.0 is 2 to the 64th, one more than a
  // 64-bit unsigned integer holds. The string of 100 sevens shows that a message quotes the first
  // 40 characters and then "...".
  const Row rows[] = {
      {{"/shard/count", 0},
       "/shard/count: expected a shard count (a whole number from 1), found 0"},
      {{"/shard/index", 1.9},
       "/shard/index: expected a shard number (a whole number from 1), found 1.9"},
      {{"/shard/index", 2}, "/shard/index: shard 2 of 1 shards does not exist"},
      {{"/shard/index", "1"},
       "/shard/index: expected a shard number (a whole number from 1), found \"1\""},
      {{"/findings/1/line", -5}, "/findings/1/line: " + line + " -5"},
      {{"/findings/1/column", 0},
       "/findings/1/column: expected a column number (a whole number from 1), found 0"},
      {{"/findings/1/code", std::nullopt}, "/findings/1: the member \"code\" is missing"},
      {{"/findings/1/code", "fatal"}, "/findings/1/code: unknown finding code \"fatal\""},
      {{"/findings/1/stage", "ship"},
       "/findings/1/stage: unknown stage \"ship\" (stages: doc, impl, unit, int)"},
      {{"/findings/1/message", 7}, "/findings/1/message: expected a string, found 7"},
      {{"/findings/1/path", std::nullopt}, "/findings/1: the member \"path\" is missing"},
      {{"/findings/0/requirementId", std::nullopt},
       "/findings/0: the member \"requirementId\" is missing"},
      {{"/findings/0", Json::array()}, "/findings/0: expected an object, found an array"},
      {{"/findings", Json::object()}, "/findings: expected an array, found an object"},
      {{"/requirements/0/stages/impl/evidence/0/line", 18446744073709551616.0},
       "/requirements/0/stages/impl/evidence/0/line: " + line + " 1.8446744073709552e+19"},
      {{"/requirements/0/stages/impl/evidence/0/path", Json::array()},
       "/requirements/0/stages/impl/evidence/0/path: expected a string, found an array"},
      {{"/requirements/0/stages/impl/required", "yes"},
       "/requirements/0/stages/impl/required: expected true or false, found \"yes\""},
      {{"/requirements/0/stages/unit", std::nullopt},
       "/requirements/0/stages: the member \"unit\" is missing"},
      {{"/requirements/1/id", nullptr}, "/requirements/1/id: expected a string, found null"},
      {{"/requirements/1/title", 1}, "/requirements/1/title: expected a string or null, found 1"},
      {{"/requirements", Json::object()}, "/requirements: expected an array, found an object"},
      {{"/summary/filesScanned", -1},
       "/summary/filesScanned: expected a count of files (a whole number from 0), found -1"},
      {{"/filter/effectiveIds/0", 3}, "/filter/effectiveIds/0: expected a string, found 3"},
      {{"/skipped/0/kind", "socket"},
       "/skipped/0/kind: unknown kind \"socket\" (kinds: binary, link_outside)"},
      {{"/summary/filesScanned", std::string(100, '7')},
       "/summary/filesScanned: expected a count of files (a whole number from 0), found \"" +
           std::string(40, '7') + "\"..."},
      {{"/version", 1}, "/version: expected a string, found 1"},
      {{"/stages", stage_list({"impl"})},
       "/stages/0/name: stage \"impl\" where the built-in \"doc\" belongs"},
      {{"/stages", stage_list({"doc", "impl"})},
       "/stages: the list of stages lacks the built-ins doc, impl, unit and int"},
      {{"/stages", stage_list({"doc", "impl", "unit", "int", "Review"})},
       "/stages/4/name: stage \"Review\" is no stage name or is given twice"},
      {{"/stages", stage_list({"doc", "impl", "unit", "int", "review", "review"})},
       "/stages/5/name: stage \"review\" is no stage name or is given twice"},
      {{"/stages", stage_list({"doc", "impl", "unit", "int", "review"}, "no")},
       "/stages/4/judgedByResults: expected true or false, found \"no\""},
  };
  // One shard of one covers the whole project and still carries the "shard" member that the first
  // rows change.
  const std::vector<std::string> shard = {"check", "--json", "--no-cache", "--shard", "1/1"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mutation.pointer);
    const std::string file = mutated(shard, row.mutation);
    expect_refused({"merge", "--json", file}, fmt::format("merge \"{}\": {}", file, row.message));
  }
}

// Every code a report may hold is one a baseline reads: those of test results and of stamps
// too, which a check with results or stamps writes.
TEST_F(HostileReport, ABaselineTakesEveryFindingCode) {
  for (const std::string code :
       {"failed_evidence", "unverified_stage", "suspect_link", "unstamped_link", "unreviewed"}) {
    SCOPED_TRACE(code);
    const std::string file = mutated({"check", "--json", "--no-cache"}, {"/findings/1/code", code});
    const auto output = run({"check", "--baseline", file});
    // Status 1 shows that the baseline was read, where a refusal gives 2. With its code changed,
    // finding 1 no longer matches the project's malformed tag, which therefore counts as new.
    EXPECT_EQ(1, output.exit_code) << output.err;
    EXPECT_EQ("", output.err);
  }
}

TEST_F(HostileReport, TheUntouchedShardMergesIntoTheUnshardedReport) {
  // The table's messages come from its mutations alone: the shard as written merges.
  const std::string file = write(run({"check", "--json", "--no-cache", "--shard", "1/1"}).out);
  const auto merged = run({"merge", "--json", file});
  EXPECT_EQ(1, merged.exit_code) << merged.err;
  // The whole text is compared, so member order and layout must agree too.
  EXPECT_EQ(run({"check", "--json", "--no-cache"}).out, merged.out);
}

TEST_F(HostileReport, ReportsNestedDeeperThanTheLimitAreRefusedBeforeTheyAreBuilt) {
  const std::string too_deep = "arrays and objects nest deeper than 128 levels";
  // The text is a single line of brackets, so the one at column 129 opens level 129, the first
  // past the limit.
  const std::string deep = write(nested_arrays(100000));
  expect_refused(
      {"merge", "--json", deep},
      fmt::format("merge \"{}\" is no JSON report: line 1, column 129: {}", deep, too_deep));
  expect_refused(
      {"check", "--baseline", deep},
      fmt::format("--baseline \"{}\" is no JSON report: line 1, column 129: {}", deep, too_deep));
  // Deep inside a member that is compared across shards.
  Json shard = Json::parse(run({"check", "--json", "--shard", "1/1"}).out);
  // An empty array holds the place, to be swapped for the deep one in the text. dump without an
  // indent writes no space after the colon, which the search string relies on; were it not found,
  // replace would throw.
  shard["filter"]["groups"] = Json::array();
  std::string text = shard.dump();
  const std::string groups = "\"groups\":[]";
  text.replace(text.find(groups), groups.size(), "\"groups\":" + nested_arrays(100000));
  const std::string inside = write(text);
  const auto output = run({"merge", "--json", inside});
  EXPECT_EQ(2, output.exit_code);
  // Only part of the message is checked, since the column depends on the text ahead of the nested
  // arrays.
  EXPECT_NE(std::string::npos, output.err.find(too_deep)) << output.err;
}

// A pipe in a report's place is not waited on, and a report past --max-file-size is not read.
TEST_F(HostileReport, APipeOrAReportPastTheSizeLimitIsRefusedUnread) {
  const std::string pipe = (reports_.path() / "pipe.json").string();
  // Nothing opens the pipe for writing, so a plain open for reading would block and the test would
  // hang instead of failing.
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
  const std::string large = write(run({"check", "--json", "--shard", "1/1"}).out);
  const auto size = std::filesystem::file_size(large);
  // One byte under the file's size, so a sound report is just past the limit and its size is the
  // only ground for refusal.
  const std::string limit = std::to_string(size - 1);
  for (const std::string role : {"merge", "--baseline"}) {
    SCOPED_TRACE(role);
    // The command that reads `file` in that role, with `options` before it.
    auto reading = [&](const std::string& file, std::vector<std::string> options) {
      // For merge this gives "merge --max-file-size N --json FILE", for the other role "check
      // --max-file-size N --baseline FILE". The file goes last because --baseline takes it as its
      // value.
      options.insert(options.begin(), role == "merge" ? "merge" : "check");
      options.insert(options.end(), role == "merge" ? "--json" : "--baseline");
      options.push_back(file);
      return options;
    };
    expect_refused(reading(pipe, {}), fmt::format("{} \"{}\": not a regular file; give a report "
                                                  "written by check --json",
                                                  role, pipe));
    expect_refused(reading(large, {"--max-file-size", limit}),
                   fmt::format("{} \"{}\": larger than the limit of {} bytes (--max-file-size "
                               "sets it); give a report written by check --json",
                               role, large, limit));
  }
}

TEST_F(HostileReport, TheBaselineNamesTheFileAndTheMemberOfEveryImpossibleValue) {
  // These rows change findings alone. Where "findings" itself is removed, the parent is the top
  // level, so the message has no pointer in front.
  const Row rows[] = {
      {{"/findings/1/line", -5},
       "/findings/1/line: expected a line number (a whole number from 1), found -5"},
      {{"/findings/1/column", 1.5},
       "/findings/1/column: expected a column number (a whole number from 1), found 1.5"},
      {{"/findings/1/requirementId", false},
       "/findings/1/requirementId: expected a string, found false"},
      {{"/findings/0/stage", 2}, "/findings/0/stage: expected a string, found 2"},
      {{"/findings/1/message", std::nullopt}, "/findings/1: the member \"message\" is missing"},
      {{"/findings", std::nullopt}, "the member \"findings\" is missing"},
      {{"/findings", "none"}, "/findings: expected an array, found \"none\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mutation.pointer);
    // No --shard here: a baseline is the report of a plain check.
    const std::string file = mutated({"check", "--json", "--no-cache"}, row.mutation);
    expect_refused({"check", "--baseline", file},
                   fmt::format("--baseline \"{}\": {}", file, row.message));
  }
}

}  // namespace
