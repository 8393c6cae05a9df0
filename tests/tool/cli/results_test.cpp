// --results and [results] as users meet them: the built tool run on small projects with
// hand-written reports for the cases real runners do not write (tests/results runs the real
// runners).
#include <sys/stat.h>

#include <filesystem>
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

// The cases go in as they are, without escaping, so the caller must write valid XML. Spaces or raw
// bytes may be passed on purpose.
std::string testsuite(std::string_view cases) {
  return "<?xml version=\"1.0\"?>\n<testsuites><testsuite name=\"t\">" + std::string(cases) +
         "</testsuite></testsuites>\n";
}

// Googletest builds a new object for each test, so each starts with its own project and may
// overwrite the files in it.
class Results : public testing::Test {
 protected:
  Results() {
    project_.write("quillmark.toml", kManifest);
    project_.write("tests/calc_test.cpp", kTests);
  }

  tool_test::ChildOutput run(std::vector<std::string> arguments) const {
    // The child starts in the project, so relative paths after --results are found there.
    return tool_test::run_child(QUILLMARK_PATH, arguments, project_.path());
  }

  json run_json(const std::vector<std::string>& arguments, int status) const {
    const auto output = run(arguments);
    // A function that returns a value cannot use ASSERT. After a wrong status the parse still goes
    // on, and if the output is no JSON it throws, which googletest reports as a failure.
    EXPECT_EQ(status, output.exit_code) << "stdout=" << output.out << " stderr=" << output.err;
    return json::parse(output.out);
  }

  static json stage(const json& report, std::size_t requirement) {
    // Requirements come in the manifest's order: 0 is REQ-A and 1 is REQ-B. The report is const
    // here, and operator[] on a const json requires that the key exists, so tests for an absent
    // member use contains.
    return report["requirements"][requirement]["stages"]["unit"];
  }

  tool_test::ScratchDir project_;
};

// REQ-A has two pieces of evidence. The tag above the helper belongs to no test case and counts as
// not run; the one inside "adds numbers" takes that test's result. One passing test is enough to
// make the stage verified.
TEST_F(Results, LinksTagsToTheTestCaseWhoseBodyHoldsThem) {
  project_.write("results.xml", testsuite("<testcase classname=\"t.global\" name=\"adds numbers\"/>"
                                          "<testcase classname=\"t.global\" name=\"subtracts\"/>"
                                          "<testcase classname=\"t.global\" name=\"tagless\"/>"));
  const json report = run_json({"check", "--json", "--results", "results.xml"}, 0);
  const json a = stage(report, 0);
  // The size is asserted first because the lines below index both items.
  ASSERT_EQ(2U, a["evidence"].size());
  EXPECT_EQ("not run", a["evidence"][0]["state"]);
  EXPECT_EQ(json::array(), a["evidence"][0]["tests"]);
  EXPECT_EQ("passed", a["evidence"][1]["state"]);
  // A test is named by its classname and name with a dot between them.
  EXPECT_EQ(json::array({"t.global.adds numbers"}), a["evidence"][1]["tests"]);
  EXPECT_EQ("verified", a["state"]);
  EXPECT_EQ("verified", report["requirements"][0]["state"]);
  EXPECT_EQ("verified", stage(report, 1)["state"]);
  // No tag names the int stage and the manifest does not require it. Its state is null, but the
  // member is there.
  EXPECT_EQ(json(nullptr), report["requirements"][1]["stages"]["int"]["state"]);
  const json results = report["summary"]["results"];
  EXPECT_EQ(1, results["files"]);
  EXPECT_EQ(3, results["testCases"]);
  // "tagless" has a result but no test case in the sources, so it is counted and listed but does
  // not change the exit status.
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
  // One finding for each requirement, both at the same path and line, in the manifest's order.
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
  // REQ-A is one of the two that failed, hence 1.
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
  // The finding points to the manifest, unlike a failed test, which is reported at its tag.
  EXPECT_EQ("quillmark.toml", report["findings"][0]["path"]);
  EXPECT_EQ(
      "REQ-A: no passing unit test: of its 2 evidence, 1 skipped, 1 in no test case of "
      "the results",
      report["findings"][0]["message"]);
}

// Two results files disagree: failed wins, and the test case is named.
TEST_F(Results, FailedWinsOverPassedAcrossFiles) {
  // The pass is read from the first file and the failure from the second.
  project_.write("one.xml", testsuite("<testcase classname=\"c\" name=\"subtracts\"/>"));
  project_.write("two.xml", testsuite("<testcase classname=\"c\" name=\"subtracts\"><failure/>"
                                      "</testcase>"));
  const json report =
      run_json({"check", "--json", "--results", "one.xml", "--results", "two.xml"}, 1);
  EXPECT_EQ("failed", stage(report, 1)["state"]);
  // The test is listed once, though two files hold a result for it.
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
  // One tag, two tests: the evidence lists both, in the order of the results file.
  EXPECT_EQ(json::array({"x.subtracts", "y.subtracts"}), stage(report, 1)["evidence"][0]["tests"]);
  EXPECT_EQ("failed", stage(report, 1)["evidence"][0]["state"]);
}

// The report's path may hold more directories than the project's: the longest common tail
// decides, an absolute path inside the project needs no guess, and a tie is said, not guessed.
TEST_F(Results, MatchesReportedPathsByTheirTail) {
  // The two files share their last name component, so the name alone cannot tell them apart.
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
  // The tie does not fail the check; it is only reported.
  const json report = run_json({"check", "--json", "--results", "results.xml"}, 0);
  // Index 0 is the tag in tests/a, which comes before the two in tests/calc_test.cpp.
  EXPECT_EQ(json::array({"S.A"}), stage(report, 0)["evidence"][0]["tests"]);
  EXPECT_EQ(json::array({"S.B"}), stage(report, 1)["evidence"][0]["tests"]);
  ASSERT_EQ(1U, report["ambiguousTests"].size());
  EXPECT_EQ("C", report["ambiguousTests"][0]["name"]);
  EXPECT_EQ(json::array({"tests/a/x_test.cpp", "tests/b/x_test.cpp"}),
            report["ambiguousTests"][0]["candidates"]);
  // A test with more than one candidate is linked to none, so it appears in this list as well.
  EXPECT_EQ("C", report["unlinkedTests"][0]["name"]);
}

TEST_F(Results, ReportsWithoutResultsKeepTheirMembers) {
  // Without results the tags alone cover both requirements, hence 0.
  const json report = run_json({"check", "--json"}, 0);
  // The members must be absent, not null, so that readers of the plain report see no change.
  EXPECT_FALSE(report["requirements"][0].contains("state"));
  EXPECT_FALSE(stage(report, 0).contains("state"));
  EXPECT_FALSE(stage(report, 0)["evidence"][0].contains("state"));
  EXPECT_FALSE(report["summary"].contains("results"));
  EXPECT_FALSE(report.contains("unlinkedTests"));
}

TEST_F(Results, ManifestPathsAreReadUnlessTheCommandLineNamesFiles) {
  // The pattern has to reach build/unit/results.xml through a directory that it does not name.
  project_.write("quillmark.toml",
                 std::string(kManifest) + "[results]\npaths = [\"build/**/*.xml\"]\n");
  project_.write("build/unit/results.xml",
                 testsuite("<testcase name=\"adds numbers\"/><testcase name=\"subtracts\">"
                           "<failure/></testcase>"));
  project_.write("passing.xml",
                 testsuite("<testcase name=\"adds numbers\"/><testcase name=\"subtracts\"/>"));
  const json from_manifest = run_json({"check", "--json"}, 1);
  EXPECT_EQ("failed", stage(from_manifest, 1)["state"]);
  // Status 0 shows that the manifest's file was not read along with this one: its failure of
  // "subtracts" would have won over the pass.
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
    // The manifest is written anew for every row, or the last row's pattern would stay behind for
    // any row added after it.
    project_.write("quillmark.toml", row.manifest);
    const auto output = run(row.arguments);
    EXPECT_EQ(2, output.exit_code);
    // A run that could not read its results must not print part of a report.
    EXPECT_EQ("", output.out);
    EXPECT_EQ(row.message, output.err);
  }
}

TEST_F(Results, TextReportShowsStatesAndWhatWasRead) {
  // The last name ends in the byte 0xFF, which occurs nowhere in valid UTF-8. The test also has no
  // tag, so it is the one counted as linked to no tag.
  project_.write("results.xml",
                 testsuite("<testcase classname=\"c\" name=\"adds numbers\"/>"
                           "<testcase classname=\"c\" name=\"subtracts\"><failure message=\"no\"/>"
                           "</testcase><testcase name=\"t\xff\"/>"));
  const auto check = run({"check", "--results", "results.xml"});
  EXPECT_EQ(1, check.exit_code);
  // The 2 in "unit:2 verified" counts the evidence, not the passing tests: one of REQ-A's two tags
  // was not run. REQ-B has a tag but a failed test, so just one requirement counts as covered.
  EXPECT_EQ(
      "REQ-A  verified    unit:2 verified\n"
      "REQ-B  failed      unit:1 failed\n"
      "tests/calc_test.cpp:7: error: unit evidence of REQ-B: test \"c.subtracts\" failed: no\n"
      "2 requirements, 1 covered, 1 finding, 1 file scanned; 1 verified, 1 failed, 0 "
      "unverified; 1 results file, 3 test cases, 1 linked to no tag\n",
      check.out);
  const auto trace = run({"trace", "REQ-A", "--results", "results.xml"});
  // The verdicts at the end count REQ-A alone, while the numbers of files and test cases are those
  // of the whole results file.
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
  // The invalid byte has become U+FFFD, the replacement character, which is these three bytes in
  // UTF-8.
  EXPECT_EQ("t\xEF\xBF\xBD", report["unlinkedTests"][0]["name"]);
}

// A checkout names results outside the project in every way it can: by an absolute path, by
// "..", through a link to a file or a directory, through /proc, or at the very place the command
// line names. Each is refused, and what the outside file holds never shows; so are a pipe and
// files past the size limit, without waiting and without reading them.
TEST_F(Results, ResultsOutsideTheProjectOrPastTheLimitAreRefusedUnread) {
  // This is the name of the test in the outside file. If it turns up in the output, the file was
  // read.
  constexpr std::string_view kMarker = "outside-results-8d41c7";
  const tool_test::ScratchDir outside;
  outside.write("secret.xml", testsuite(fmt::format("<testcase name=\"{}\"/>", kMarker)));
  // The messages show where a link really leads. The scratch directory's own path may contain
  // links, so it is resolved before the comparison.
  const std::string real_outside = std::filesystem::canonical(outside.path()).string();
  // One step up and down again, which leads to the file when both scratch directories have the
  // same parent.
  const std::string up = "../" + outside.path().filename().string() + "/secret.xml";
  project_.make_dir("build");
  std::filesystem::create_symlink(outside.path() / "secret.xml",
                                  project_.path() / "build/evil.xml");
  std::filesystem::create_symlink(outside.path(), project_.path() / "out");
  std::filesystem::create_symlink("/proc/self/environ", project_.path() / "environ.xml");
  // Opening a pipe for reading waits until someone writes to it, and nobody does here. The tool
  // has to look at the type of the file first, or the run would hang.
  ASSERT_EQ(0, ::mkfifo((project_.path() / "pipe.xml").c_str(), 0600));
  // More than 2048 bytes, twice the limit of 1 KiB that its row sets. The manifest and the test
  // file stay below that limit, so the results file is what gets refused.
  project_.write("large.xml", testsuite(std::string(2048, ' ')));

  struct Row {
    // The [results] paths entry; none for a manifest without [results].
    std::string pattern;
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };

  // The position 10:10 is that of the pattern in the manifest which the loop writes below.
  const auto manifest_error = [](std::string_view message) {
    return fmt::format("error: manifest_error: quillmark.toml:10:10: [results] paths: {}\n",
                       message);
  };
  // The refusal for a pattern that is wrong by its text alone, being absolute or containing "..",
  // whether or not a file is there.
  const auto leaves = [&](std::string_view pattern) {
    return manifest_error(fmt::format(
        "\"{}\" leads out of the project (results are read only inside it, by globs relative to "
        "the project root without \"..\")",
        pattern));
  };
  const std::string to_secret =
      fmt::format("the link leads out of the project, to {}/secret.xml", real_outside);
  // A path that the manifest names and that leads outside is a manifest error, status 3; one from
  // the command line is an invalid argument, status 2. In "build/../../x.xml" the first ".."
  // returns to the root and the second leaves it. The pipe gives two answers: named directly it is
  // not a regular file, while as a pattern it matches no file. The link "out" is a directory, so
  // its message names the directory and no file.
  const Row rows[] = {
      {"/proc/self/environ", {}, 3, leaves("/proc/self/environ")},
      {up, {}, 3, leaves(up)},
      {"build/../../x.xml", {}, 3, leaves("build/../../x.xml")},
      {"build/*.xml",
       {},
       3,
       manifest_error(fmt::format("\"build/*.xml\" matches build/evil.xml: {} (results are read "
                                  "only inside the project)",
                                  to_secret))},
      {"build/evil.xml",
       {},
       3,
       manifest_error(fmt::format("\"build/evil.xml\" matches build/evil.xml: {} (results are "
                                  "read only inside the project)",
                                  to_secret))},
      {"out/*.xml",
       {},
       3,
       manifest_error(fmt::format("\"out/*.xml\": the link leads out of the project, to {} "
                                  "(results are read only inside the project)",
                                  real_outside))},
      {"",
       {"--results", "build/evil.xml"},
       2,
       fmt::format("error: invalid argument: --results \"build/evil.xml\": {} (results in the "
                   "project are read only inside it)\n",
                   to_secret)},
      {"",
       {"--results", "pipe.xml"},
       2,
       "error: invalid argument: pipe.xml: cannot read the test results: not a regular file\n"},
      {"",
       {"--results", "tests"},
       2,
       "error: invalid argument: tests: cannot read the test results: not a regular file\n"},
      {"pipe.xml",
       {},
       2,
       "error: invalid argument: quillmark.toml:10:10: results path \"pipe.xml\" matches no "
       "file\n"},
      {"",
       {"--max-file-size", "1KiB", "--results", "large.xml"},
       2,
       "error: invalid argument: large.xml: cannot read the test results: larger than the limit "
       "of 1 KiB (--max-file-size sets it)\n"},
      {"",
       {"--max-file-size", "12X"},
       2,
       "error: invalid argument: --max-file-size \"12X\" is not a size, as in 4096, 64KiB, "
       "256MiB or 1GiB\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    // An empty pattern means no [results] table at all, so that the path on the command line is
    // the only one in play.
    project_.write("quillmark.toml",
                   row.pattern.empty()
                       ? std::string(kManifest)
                       : fmt::format("{}[results]\npaths = [\"{}\"]\n", kManifest, row.pattern));
    std::vector<std::string> arguments = {"check", "--json"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const auto output = run(arguments);
    EXPECT_EQ(row.status, output.exit_code);
    EXPECT_EQ(row.message, output.err);
    // The error output was compared in full above, so only standard output is left to search.
    EXPECT_EQ(std::string::npos, output.out.find(kMarker)) << output.out;
  }

  // Where /proc/self leads depends on the process that asks: only the start is known.
  project_.write("quillmark.toml",
                 std::string(kManifest) + "[results]\npaths = [\"environ.xml\"]\n");
  const auto environ = run({"check", "--json"});
  EXPECT_EQ(3, environ.exit_code);
  std::string start = manifest_error(
      "\"environ.xml\" matches environ.xml: the link leads out of the project, to /proc/");
  // The expected text ends with a newline, but in the real message the process's path goes on
  // after "/proc/". Without that last character the text can serve as a prefix.
  start.pop_back();
  EXPECT_TRUE(environ.err.starts_with(start)) << environ.err;
  // The link leads to the environment of a process, where a PATH entry is to be expected. Its
  // absence shows that the content was not printed.
  EXPECT_EQ(std::string::npos, (environ.out + environ.err).find("PATH="));
}

// The manifest is the first file read, and by the same rules.
TEST_F(Results, AManifestPastTheLimitIsAManifestError) {
  // The long comment brings the file past 1024 bytes and is still valid TOML, so the size is the
  // only reason to refuse it.
  project_.write("quillmark.toml", std::string(kManifest) + "# " + std::string(2048, '-') + "\n");
  const auto output = run({"check", "--max-file-size", "1KiB"});
  // The same limit gives 2 for a results file; for the manifest it gives 3.
  EXPECT_EQ(3, output.exit_code);
  EXPECT_EQ(
      "error: manifest_error: quillmark.toml: cannot read: larger than the limit of 1 KiB "
      "(--max-file-size sets it)\n",
      output.err);
}

}  // namespace
