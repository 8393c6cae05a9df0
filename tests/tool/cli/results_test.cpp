// --results and [results] as users meet them: the built tool run on small projects with
// hand-written reports for the cases real runners do not write (tests/results runs the real
// runners).
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

using nlohmann::json;

constexpr std::string_view kManifest =
    "[scan]\n"
    "roots = [\"tests\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-A\"\n"
    "required_stages = [\"unit\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-B\"\n"
    "required_stages = [\"unit\"]\n";

// A Catch2-like test file: the tag of REQ-A above every test case, in a helper.
constexpr std::string_view kTests =
    "// [unit->REQ-A]\n"
    "static int helper() { return 1; }\n"
    "TEST_CASE(\"adds numbers\") {\n"
    "  // [unit->REQ-A]\n"
    "}\n"
    "TEST_CASE(\"subtracts\") {\n"
    "  // [unit->REQ-B]\n"
    "}\n";

std::string testsuite(std::string_view cases) {
  return "<?xml version=\"1.0\"?>\n<testsuites><testsuite name=\"t\">" + std::string(cases) +
         "</testsuite></testsuites>\n";
}

class Results : public testing::Test {
 protected:
  Results() {
    project_.write("quillmark.toml", kManifest);
    project_.write("tests/calc_test.cpp", kTests);
  }

  tool_test::ChildOutput run(std::vector<std::string> arguments) const {
    return tool_test::run_child(QUILLMARK_PATH, arguments, project_.path());
  }

  json run_json(const std::vector<std::string>& arguments, int status) const {
    const auto output = run(arguments);
    EXPECT_EQ(status, output.exit_code) << "stdout=" << output.out << " stderr=" << output.err;
    return json::parse(output.out);
  }

  static json stage(const json& report, std::size_t requirement) {
    return report["requirements"][requirement]["stages"]["unit"];
  }

  tool_test::ScratchDir project_;
};

TEST_F(Results, LinksTagsToTheTestCaseWhoseBodyHoldsThem) {
  project_.write("results.xml", testsuite("<testcase classname=\"t.global\" name=\"adds numbers\"/>"
                                          "<testcase classname=\"t.global\" name=\"subtracts\"/>"
                                          "<testcase classname=\"t.global\" name=\"tagless\"/>"));
  const json report = run_json({"check", "--json", "--results", "results.xml"}, 0);
  const json a = stage(report, 0);
  ASSERT_EQ(2U, a["evidence"].size());
  EXPECT_EQ("not run", a["evidence"][0]["state"]);
  EXPECT_EQ(json::array(), a["evidence"][0]["tests"]);
  EXPECT_EQ("passed", a["evidence"][1]["state"]);
  EXPECT_EQ(json::array({"t.global.adds numbers"}), a["evidence"][1]["tests"]);
  EXPECT_EQ("verified", a["state"]);
  EXPECT_EQ("verified", report["requirements"][0]["state"]);
  EXPECT_EQ("verified", stage(report, 1)["state"]);
  EXPECT_EQ(json(nullptr), report["requirements"][1]["stages"]["int"]["state"]);
  const json results = report["summary"]["results"];
  EXPECT_EQ(1, results["files"]);
  EXPECT_EQ(3, results["testCases"]);
  EXPECT_EQ(1, results["unlinkedTestCases"]);
  ASSERT_EQ(1U, report["unlinkedTests"].size());
  EXPECT_EQ("tagless", report["unlinkedTests"][0]["name"]);
}

TEST_F(Results, AFailedTestFailsEveryRequirementItsTagsName) {
  project_.write("tests/calc_test.cpp",
                 "TEST_CASE(\"adds numbers\") {\n  // [unit->REQ-A] [unit->REQ-B]\n}\n");
  project_.write("results.xml",
                 testsuite("<testcase classname=\"c\" name=\"adds numbers\"><failure "
                           "message=\"expected 3, got 4\"/></testcase>"));
  const json report = run_json({"check", "--json", "--results", "results.xml"}, 1);
  ASSERT_EQ(2U, report["findings"].size());
  for (std::size_t i = 0; i < 2; ++i) {
    const json& finding = report["findings"][i];
    EXPECT_EQ("failed_evidence", finding["code"]);
    EXPECT_EQ(i == 0 ? "REQ-A" : "REQ-B", finding["requirementId"]);
    EXPECT_EQ("tests/calc_test.cpp", finding["path"]);
    EXPECT_EQ(2, finding["line"]);
    EXPECT_EQ(std::string("unit evidence of ") + (i == 0 ? "REQ-A" : "REQ-B") +
                  ": test \"c.adds numbers\" failed: expected 3, got 4",
              finding["message"]);
  }
  EXPECT_EQ("failed", report["requirements"][0]["state"]);
  // list judges nothing; trace judges its one requirement.
  run_json({"list", "--json", "--results", "results.xml"}, 0);
  run_json({"trace", "REQ-A", "--json", "--results", "results.xml"}, 1);
}

TEST_F(Results, AStageWithoutAPassingTestIsUnverified) {
  project_.write("results.xml", testsuite("<testcase name=\"adds numbers\"><skipped/></testcase>"
                                          "<testcase name=\"subtracts\"/>"));
  const json report = run_json({"check", "--json", "--results", "results.xml"}, 1);
  EXPECT_EQ("unverified", stage(report, 0)["state"]);
  ASSERT_EQ(1U, report["findings"].size());
  EXPECT_EQ("unverified_stage", report["findings"][0]["code"]);
  EXPECT_EQ("REQ-A", report["findings"][0]["requirementId"]);
  EXPECT_EQ("quillmark.toml", report["findings"][0]["path"]);
  EXPECT_EQ(
      "REQ-A: no passing unit test: of its 2 evidence, 1 skipped, 1 in no test case of "
      "the results",
      report["findings"][0]["message"]);
}

// Two results files disagree: failed wins, and the test case is named.
TEST_F(Results, FailedWinsOverPassedAcrossFiles) {
  project_.write("one.xml", testsuite("<testcase classname=\"c\" name=\"subtracts\"/>"));
  project_.write("two.xml", testsuite("<testcase classname=\"c\" name=\"subtracts\"><failure/>"
                                      "</testcase>"));
  const json report =
      run_json({"check", "--json", "--results", "one.xml", "--results", "two.xml"}, 1);
  EXPECT_EQ("failed", stage(report, 1)["state"]);
  EXPECT_EQ(json::array({"c.subtracts"}), report["conflictingTests"]);
  EXPECT_EQ(2, report["summary"]["results"]["files"]);
}

// Test cases of one name in two suites, both defined at the line the name stands on: the
// tag belongs to both, and the failed one decides.
TEST_F(Results, DuplicateNamesShareTheirTags) {
  project_.write("results.xml", testsuite("<testcase classname=\"x\" name=\"subtracts\"/>"
                                          "<testcase classname=\"y\" name=\"subtracts\">"
                                          "<failure message=\"no\"/></testcase>"));
  const json report = run_json({"check", "--json", "--results", "results.xml"}, 1);
  EXPECT_EQ(json::array({"x.subtracts", "y.subtracts"}), stage(report, 1)["evidence"][0]["tests"]);
  EXPECT_EQ("failed", stage(report, 1)["evidence"][0]["state"]);
}

// The report's path may hold more directories than the project's: the longest common tail
// decides, an absolute path inside the project needs no guess, and a tie is said, not guessed.
TEST_F(Results, MatchesReportedPathsByTheirTail) {
  project_.write("tests/a/x_test.cpp", "TEST(S, A) {\n  // [unit->REQ-A]\n}\n");
  project_.write("tests/b/x_test.cpp", "TEST(S, B) {\n  // [unit->REQ-B]\n}\n");
  const std::string inside = (project_.path() / "tests/b/x_test.cpp").string();
  project_.write(
      "results.xml",
      testsuite("<testcase classname=\"S\" name=\"A\" file=\"runner/checkout/a/x_test.cpp\" "
                "line=\"1\"/>"
                "<testcase classname=\"S\" name=\"B\" file=\"" +
                inside +
                "\" line=\"1\"/>"
                "<testcase classname=\"S\" name=\"C\" file=\"x_test.cpp\" line=\"1\"/>"));
  const json report = run_json({"check", "--json", "--results", "results.xml"}, 0);
  EXPECT_EQ(json::array({"S.A"}), stage(report, 0)["evidence"][0]["tests"]);
  EXPECT_EQ(json::array({"S.B"}), stage(report, 1)["evidence"][0]["tests"]);
  ASSERT_EQ(1U, report["ambiguousTests"].size());
  EXPECT_EQ("C", report["ambiguousTests"][0]["name"]);
  EXPECT_EQ(json::array({"tests/a/x_test.cpp", "tests/b/x_test.cpp"}),
            report["ambiguousTests"][0]["candidates"]);
  EXPECT_EQ("C", report["unlinkedTests"][0]["name"]);
}

TEST_F(Results, ReportsWithoutResultsKeepTheirMembers) {
  const json report = run_json({"check", "--json"}, 0);
  EXPECT_FALSE(report["requirements"][0].contains("state"));
  EXPECT_FALSE(stage(report, 0).contains("state"));
  EXPECT_FALSE(stage(report, 0)["evidence"][0].contains("state"));
  EXPECT_FALSE(report["summary"].contains("results"));
  EXPECT_FALSE(report.contains("unlinkedTests"));
}

TEST_F(Results, ManifestPathsAreReadUnlessTheCommandLineNamesFiles) {
  project_.write("quillmark.toml",
                 std::string(kManifest) + "[results]\npaths = [\"build/**/*.xml\"]\n");
  project_.write("build/unit/results.xml",
                 testsuite("<testcase name=\"adds numbers\"/><testcase name=\"subtracts\">"
                           "<failure/></testcase>"));
  project_.write("passing.xml",
                 testsuite("<testcase name=\"adds numbers\"/><testcase name=\"subtracts\"/>"));
  const json from_manifest = run_json({"check", "--json"}, 1);
  EXPECT_EQ("failed", stage(from_manifest, 1)["state"]);
  const json from_command_line = run_json({"check", "--json", "--results", "passing.xml"}, 0);
  EXPECT_EQ("verified", stage(from_command_line, 1)["state"]);
}

TEST_F(Results, ResultsThatCannotBeReadAreInvalidArguments) {
  project_.write("bad.xml", "<testsuites>\n<testsuite>\n");
  project_.write("empty.toml", "");

  struct Row {
    std::vector<std::string> arguments;
    std::string manifest;
    std::string message;
  };

  const std::string manifest_glob = std::string(kManifest) + "[results]\npaths = [\"out/*.xml\"]\n";
  const Row rows[] = {
      {{"check", "--results", "missing.xml"},
       std::string(kManifest),
       "error: invalid argument: missing.xml: cannot read the test results: No such file or "
       "directory\n"},
      {{"check", "--results", "bad.xml"},
       std::string(kManifest),
       "error: invalid argument: bad.xml:2: cannot read the test results: invalid XML: Start-end "
       "tags mismatch\n"},
      {{"check"},
       manifest_glob,
       "error: invalid argument: quillmark.toml:10:10: results path \"out/*.xml\" matches no "
       "file\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    project_.write("quillmark.toml", row.manifest);
    const auto output = run(row.arguments);
    EXPECT_EQ(2, output.exit_code);
    EXPECT_EQ("", output.out);
    EXPECT_EQ(row.message, output.err);
  }
}

TEST_F(Results, TextReportShowsStatesAndWhatWasRead) {
  project_.write("results.xml",
                 testsuite("<testcase classname=\"c\" name=\"adds numbers\"/>"
                           "<testcase classname=\"c\" name=\"subtracts\"><failure message=\"no\"/>"
                           "</testcase><testcase name=\"t\xff\"/>"));
  const auto check = run({"check", "--results", "results.xml"});
  EXPECT_EQ(1, check.exit_code);
  EXPECT_EQ(
      "REQ-A  verified    unit:2 verified\n"
      "REQ-B  failed      unit:1 failed\n"
      "tests/calc_test.cpp:7: error: unit evidence of REQ-B: test \"c.subtracts\" failed: no\n"
      "2 requirements, 1 covered, 1 finding, 1 file scanned; 1 verified, 1 failed, 0 "
      "unverified; 1 results file, 3 test cases, 1 linked to no tag\n",
      check.out);
  const auto trace = run({"trace", "REQ-A", "--results", "results.xml"});
  EXPECT_EQ(
      "REQ-A\n"
      "  doc   optional  none\n"
      "  impl  optional  none\n"
      "  unit  required  tests/calc_test.cpp:1  not run\n"
      "  unit  required  tests/calc_test.cpp:4  passed  c.adds numbers\n"
      "  int   optional  none\n"
      "REQ-A: verified, 0 findings, 1 file scanned; 1 verified, 0 failed, 0 unverified; 1 "
      "results file, 3 test cases, 1 linked to no tag\n",
      trace.out);
  // A name that is no UTF-8 comes out valid in JSON.
  const json report = run_json({"check", "--json", "--results", "results.xml"}, 1);
  EXPECT_EQ("t\xEF\xBF\xBD", report["unlinkedTests"][0]["name"]);
}

}  // namespace
