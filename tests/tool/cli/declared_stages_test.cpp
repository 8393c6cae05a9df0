// Stages of a project's own, declared in [stages], as users meet them: the built tool run on
// a small project with a `review` stage no test judges and a `manual` one test results judge.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

using nlohmann::json;

constexpr std::string_view kManifest =
    "[scan]\n"
    "roots = [\"src\", \"tests\"]\n"
    "[stages]\n"
    "review = { description = \"a peer read the change\" }\n"
    "manual = { description = \"a tester ran the procedure\", judged_by_results = true }\n"
    "[[requirements]]\n"
    "id = \"REQ-A\"\n"
    "required_stages = [\"manual\", \"impl\", \"review\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-B\"\n"
    "required_stages = [\"review\"]\n";

// A declared stage's tag, one miscased and one misspelt.
constexpr std::string_view kSource =
    "// [impl->REQ-A]\n"
    "// [review->REQ-A]\n"
    "// [Review->REQ-B]\n"
    "// [reveiw->REQ-B]\n"
    "pub fn a() {}\n";

// A Catch2-like test whose case holds the manual evidence.
constexpr std::string_view kTests =
    "TEST_CASE(\"procedure one\") {\n"
    "  // [manual->REQ-A]\n"
    "}\n";

std::string results_xml(std::string_view outcome) {
  return fmt::format(
      "<?xml version=\"1.0\"?>\n<testsuites><testsuite name=\"t\"><testcase classname=\"t\" "
      "name=\"procedure one\">{}</testcase></testsuite></testsuites>\n",
      outcome);
}

class DeclaredStages : public testing::Test {
 protected:
  DeclaredStages() {
    project_.write("quillmark.toml", kManifest);
    project_.write("src/a.rs", kSource);
    project_.write("tests/procedure_test.cpp", kTests);
  }

  tool_test::ChildOutput run(const std::vector<std::string>& arguments) const {
    return tool_test::run_child(QUILLMARK_PATH, arguments, project_.path());
  }

  json run_json(const std::vector<std::string>& arguments, int status) const {
    const auto output = run(arguments);
    EXPECT_EQ(status, output.exit_code) << "stdout=" << output.out << " stderr=" << output.err;
    return json::parse(output.out);
  }

  tool_test::ScratchDir project_;
};

// The stages of the first requirement in the order the report writes them.
std::vector<std::string> stage_order(const std::string& report) {
  const auto parsed = nlohmann::ordered_json::parse(report);
  std::vector<std::string> keys;
  for (const auto& [key, value] : parsed["requirements"][0]["stages"].items()) {
    keys.push_back(key);
  }
  return keys;
}

TEST_F(DeclaredStages, TagsCountAsEvidenceAndRequiredStagesAreJudged) {
  const json report = run_json({"check", "--json"}, 1);
  const json& a = report["requirements"][0];
  EXPECT_EQ((std::vector<std::string>{"doc", "impl", "unit", "int", "review", "manual"}),
            stage_order(run({"check", "--json"}).out));
  EXPECT_EQ(json::parse(R"([{"path": "src/a.rs", "line": 2}])"), a["stages"]["review"]["evidence"]);
  EXPECT_EQ(json::parse(R"([{"path": "tests/procedure_test.cpp", "line": 2}])"),
            a["stages"]["manual"]["evidence"]);
  EXPECT_TRUE(a["stages"]["manual"]["required"]);
  EXPECT_EQ("covered", a["status"]);
  EXPECT_EQ("missing", report["requirements"][1]["status"]);

  // The miscased tag is a near miss; the misspelt word is no stage word, as "[imlp->X]" is not.
  ASSERT_EQ(2U, report["findings"].size());
  const json& missing = report["findings"][0];
  EXPECT_EQ("missing_stage", missing["code"]);
  EXPECT_EQ("REQ-B", missing["requirementId"]);
  EXPECT_EQ("review", missing["stage"]);
  EXPECT_EQ("missing review evidence", missing["message"]);
  const json& malformed = report["findings"][1];
  EXPECT_EQ("malformed_tag", malformed["code"]);
  EXPECT_EQ(3, malformed["line"]);
  EXPECT_EQ(
      "malformed tag \"[Review->REQ-B]\": the stage is written \"Review\"; stage words are "
      "lowercase, as in \"review\" (write tags as [stage->ID], stage one of doc, impl, unit, int, "
      "review, manual)",
      malformed["message"]);

  EXPECT_EQ(json::parse(R"([
      {"name": "doc", "description": "", "judgedByResults": false},
      {"name": "impl", "description": "", "judgedByResults": false},
      {"name": "unit", "description": "", "judgedByResults": true},
      {"name": "int", "description": "", "judgedByResults": true},
      {"name": "review", "description": "a peer read the change", "judgedByResults": false},
      {"name": "manual", "description": "a tester ran the procedure", "judgedByResults": true}
    ])"),
            report["stages"]);
}

TEST_F(DeclaredStages, TextReportNamesTheMissingStageAndWhereItsTagGoes) {
  const auto output = run({"check"});
  EXPECT_EQ(1, output.exit_code);
  // A project with stages of its own may hold obsolete requirements: the words are as wide.
  EXPECT_NE(output.out.find("REQ-A  covered   impl:1 review:1 manual:1\n"), std::string::npos)
      << output.out;
  EXPECT_NE(output.out.find("quillmark.toml:10:6: error: REQ-B: missing review evidence (add a "
                            "[review->REQ-B] tag in a comment of its review evidence)\n"),
            std::string::npos)
      << output.out;
}

TEST_F(DeclaredStages, ResultsJudgeADeclaredStageThatAsksForThem) {
  project_.write("results.xml", results_xml("<failure message=\"step 3\"/>"));
  const json report = run_json({"check", "--json", "--results", "results.xml"}, 1);
  const json& stages = report["requirements"][0]["stages"];
  EXPECT_EQ("failed", stages["manual"]["state"]);
  EXPECT_EQ("failed", stages["manual"]["evidence"][0]["state"]);
  EXPECT_EQ(json::array({"t.procedure one"}), stages["manual"]["evidence"][0]["tests"]);
  // Neither review nor impl is judged by results.
  EXPECT_FALSE(stages["review"].contains("state"));
  EXPECT_FALSE(stages["impl"].contains("state"));
  EXPECT_EQ("failed", report["requirements"][0]["status"]);
  bool failed_evidence = false;
  for (const json& finding : report["findings"]) {
    if (finding["code"] == "failed_evidence") {
      failed_evidence = true;
      EXPECT_EQ("manual", finding["stage"]);
      EXPECT_EQ("tests/procedure_test.cpp", finding["path"]);
      EXPECT_EQ("manual evidence of REQ-A: test \"t.procedure one\" failed: step 3",
                finding["message"]);
    }
  }
  EXPECT_TRUE(failed_evidence) << report["findings"].dump(2);

  project_.write("results.xml", results_xml(""));
  const json passed = run_json({"check", "--json", "--results", "results.xml"}, 1);
  EXPECT_EQ("verified", passed["requirements"][0]["stages"]["manual"]["state"]);
  EXPECT_EQ("verified", passed["requirements"][0]["status"]);
}

TEST_F(DeclaredStages, MissingTakesADeclaredStage) {
  const json report = run_json({"list", "--missing", "review", "--json"}, 0);
  ASSERT_EQ(1U, report["requirements"].size());
  EXPECT_EQ("REQ-B", report["requirements"][0]["id"]);
  EXPECT_EQ("review", report["filter"]["missing"]);

  const auto unknown = run({"list", "--missing", "reviw"});
  EXPECT_EQ(2, unknown.exit_code);
  EXPECT_EQ(
      "error: invalid argument: unknown stage \"reviw\" for --missing; did you mean \"review\"? "
      "(stages: doc, impl, unit, int, review, manual)\n",
      unknown.err);
}

// The shards' reports carry the project's stages, and merge reads them back by that table:
// the stages, their evidence and the findings are the whole run's.
TEST_F(DeclaredStages, ShardsMergeToTheWholeRunsReport) {
  const auto whole = run({"check", "--json", "--no-cache"});
  const tool_test::ScratchDir reports;
  std::vector<std::string> merge = {"merge", "--json"};
  for (int i = 1; i <= 2; ++i) {
    const std::filesystem::path report = reports.path() / fmt::format("{}.json", i);
    std::ofstream(report)
        << run({"check", "--json", "--no-cache", "--shard", fmt::format("{}/2", i)}).out;
    merge.push_back(report.string());
  }
  const auto merged = run(merge);
  ASSERT_EQ(whole.exit_code, merged.exit_code) << merged.err;
  const json whole_report = json::parse(whole.out);
  const json merged_report = json::parse(merged.out);
  EXPECT_EQ(whole_report["stages"], merged_report["stages"]);
  EXPECT_EQ(whole_report["findings"], merged_report["findings"]);
  ASSERT_EQ(whole_report["requirements"].size(), merged_report["requirements"].size());
  for (std::size_t r = 0; r < whole_report["requirements"].size(); ++r) {
    EXPECT_EQ(whole_report["requirements"][r]["stages"],
              merged_report["requirements"][r]["stages"]);
    EXPECT_EQ(whole_report["requirements"][r]["status"],
              merged_report["requirements"][r]["status"]);
  }
}

TEST_F(DeclaredStages, ABaselineKnowsTheDeclaredStagesFindings) {
  const tool_test::ScratchDir reports;
  const std::filesystem::path baseline = reports.path() / "baseline.json";
  std::ofstream(baseline) << run({"check", "--json"}).out;
  const json report = run_json({"check", "--json", "--baseline", baseline.string()}, 0);
  EXPECT_EQ(json::array(), report["findings"]);
  EXPECT_EQ(2, report["baseline"]["known"]);
}

// A cache keeps each file's tags as the run found them with its stage words: a manifest that
// declares a stage must have the files lexed again, or the new stage's tags stay unseen.
TEST_F(DeclaredStages, ACachedRunFindsTheTagsOfANewlyDeclaredStage) {
  project_.write("quillmark.toml",
                 "[scan]\nroots = [\"src\"]\n[[requirements]]\nid = \"REQ-A\"\n"
                 "required_stages = [\"impl\"]\n");
  const json before = run_json({"check", "--json"}, 0);
  EXPECT_FALSE(before["requirements"][0]["stages"].contains("review"));

  project_.write("quillmark.toml",
                 "[scan]\nroots = [\"src\"]\n[stages]\nreview = {}\n[[requirements]]\n"
                 "id = \"REQ-A\"\nrequired_stages = [\"impl\", \"review\"]\n");
  const json after = run_json({"check", "--json"}, 1);
  EXPECT_EQ(json::parse(R"([{"path": "src/a.rs", "line": 2}])"),
            after["requirements"][0]["stages"]["review"]["evidence"]);

  // And back: without [stages], "review" is no stage word, and the cache holds no stage past
  // the built-ins.
  project_.write("quillmark.toml",
                 "[scan]\nroots = [\"src\"]\n[[requirements]]\nid = \"REQ-A\"\n"
                 "required_stages = [\"impl\"]\n");
  EXPECT_EQ(before, run_json({"check", "--json"}, 0));
}

}  // namespace
