/*
 * Checks how JUnit XML text becomes a flat list of test cases, and how the lists of several
 * reports merge into one run. The parsing tests hand XML held in memory to parse_results, with a
 * file name that shows up in its error messages, and compare the fields of what comes back. The
 * tables hold one input per row, and a scoped trace names the row that failed. The last test skips
 * the XML: it builds test cases by hand and feeds them to add_to_run twice, since the merge
 * depends on what earlier calls left in the run.
 */
#include "tool/results/test_results.h"

#include <chrono>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tool/manifest/errors.h"
#include "tool/results/test_run.h"

namespace {

using tool::TestOutcome;

// The message parse_results throws for `text`, or "" when it throws none.
std::string error_of(std::string_view text) {
  // Catches InvalidArgument alone, so an exception of another type escapes and fails the calling
  // test instead of passing for a message.
  try {
    tool::parse_results(std::string(text), "results.xml");
  } catch (const tool::InvalidArgument& error) {
    return error.what();
  }
  return "";
}

// One test case per runner's way of saying how it ended, as each writes it.
TEST(ParseResults, ReadsEachRunnersTestCase) {
  struct Row {
    std::string_view flavour;
    std::string_view xml;
    std::string_view name;
    std::string_view file;
    // 0 stands for a line that is absent or no number. pytest's "10" is expected as 11, while
    // GoogleTest's "12" stays 12.
    std::size_t line;
    TestOutcome outcome;
    // A message attribute wins over the element's body, and a line end in it becomes a blank:
    // "a_test.cpp:13&#x0A;Expected equality" reads as one line. Without the attribute the body is
    // used, trimmed at both ends, as the Catch2 row shows.
    std::string_view message;
  };

  const Row rows[] = {
      {"GoogleTest passed",
       R"(<testsuites><testsuite name="Calc"><testcase name="Adds" file="/src/a_test.cpp" line="12" status="run" result="completed" classname="Calc"/></testsuite></testsuites>)",
       "Adds", "/src/a_test.cpp", 12, TestOutcome::kPassed, ""},
      {"GoogleTest failed",
       R"(<testsuites><testsuite name="Calc"><testcase name="Adds" status="run" result="completed" classname="Calc"><failure message="a_test.cpp:13&#x0A;Expected equality" type=""><![CDATA[detail]]></failure></testcase></testsuite></testsuites>)",
       "Adds", "", 0, TestOutcome::kFailed, "a_test.cpp:13 Expected equality"},
      {"GoogleTest skipped",
       R"(<testsuites><testsuite name="Calc"><testcase name="Adds" status="run" result="skipped" classname="Calc"><skipped message="later"/></testcase></testsuite></testsuites>)",
       "Adds", "", 0, TestOutcome::kSkipped, "later"},
      {"GoogleTest disabled",
       R"(<testsuites><testsuite name="Calc"><testcase name="DISABLED_Adds" status="notrun" result="suppressed" classname="Calc"/></testsuite></testsuites>)",
       "DISABLED_Adds", "", 0, TestOutcome::kSkipped, ""},
      {"pytest xunit1, lines from 0",
       R"(<testsuites><testsuite name="pytest"><testcase classname="tests.test_ops" name="test_divides" file="tests/test_ops.py" line="10"/></testsuite></testsuites>)",
       "test_divides", "tests/test_ops.py", 11, TestOutcome::kPassed, ""},
      {"pytest error",
       R"(<testsuite name="pytest"><testcase classname="t" name="test_x"><error message="failed on setup">trace</error></testcase></testsuite>)",
       "test_x", "", 0, TestOutcome::kFailed, "failed on setup"},
      {"CTest failed",
       R"(<testsuite name="p"><testcase name="greet" classname="greet" status="fail"><failure message="Failed"/></testcase></testsuite>)",
       "greet", "", 0, TestOutcome::kFailed, "Failed"},
      {"CTest not run",
       R"(<testsuite name="p"><testcase name="greet" classname="greet" status="notrun"><skipped message="Disabled"/></testcase></testsuite>)",
       "greet", "", 0, TestOutcome::kSkipped, "Disabled"},
      {"Catch2 failure text without message",
       R"(<testsuites><testsuite name="t"><testcase classname="t.global" name="pop works"><failure type="REQUIRE">
  at stack_test.cpp:25
</failure></testcase></testsuite></testsuites>)",
       "pop works", "", 0, TestOutcome::kFailed, "at stack_test.cpp:25"},
      {"libtest-style, nested suites",
       R"(<testsuites><testsuite name="outer"><testsuite name="inner"><testcase classname="integration" name="tla_tags_are_scanned" time="0.01"/></testsuite></testsuite></testsuites>)",
       "tla_tags_are_scanned", "", 0, TestOutcome::kPassed, ""},
      {"a line that is no number",
       R"(<testsuite><testcase name="x" file="a.cpp" line="twelve"/></testsuite>)", "x", "a.cpp", 0,
       TestOutcome::kPassed, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flavour);
    const auto tests = tool::parse_results(std::string(row.xml), "results.xml");
    // An ASSERT, because the lines below index tests[0]. It leaves the whole test, so a row that
    // fails here also keeps the later rows from running.
    ASSERT_EQ(1U, tests.size());
    EXPECT_EQ(row.name, tests[0].name);
    EXPECT_EQ(row.file, tests[0].file);
    EXPECT_EQ(row.line, tests[0].line);
    EXPECT_EQ(row.outcome, tests[0].outcome);
    EXPECT_EQ(row.message, tests[0].message);
  }
}

// A suite's own test cases come before those of the suites nested in it: "3" follows the nested
// suite "b" in the text, yet is listed ahead of its "2". Suite "c" comes after all of "a", so "4"
// is last.
TEST(ParseResults, KeepsDocumentOrderAcrossNestedSuites) {
  const auto tests = tool::parse_results(
      R"(<testsuites><testsuite name="a"><testcase name="1"/><testsuite name="b"><testcase name="2"/></testsuite><testcase name="3"/></testsuite><testsuite name="c"><testcase name="4"/></testsuite></testsuites>)",
      "results.xml");
  std::vector<std::string> names;
  for (const auto& test : tests) {
    names.push_back(test.name);
  }
  EXPECT_EQ((std::vector<std::string>{"1", "3", "2", "4"}), names);
}

// The line in the message is where reading failed: 3 for the end tag that does not match, 1 for
// empty input, 2 for a well-formed document whose root element is the wrong one.
TEST(ParseResults, RejectsWhatIsNoJUnitReportWithPathAndLine) {
  struct Row {
    std::string_view xml;
    std::string_view message;
  };

  const Row rows[] = {
      {"<testsuites>\n<testsuite>\n</testsuites>",
       "results.xml:3: cannot read the test results: invalid XML: Start-end tags mismatch"},
      {"", "results.xml:1: cannot read the test results: invalid XML: No document element found"},
      {"<?xml version=\"1.0\"?>\n<html/>",
       "results.xml:2: cannot read the test results: the root element is <html>, not the "
       "<testsuites> or <testsuite> of a JUnit report"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xml);
    EXPECT_EQ(row.message, error_of(row.xml));
  }
}

// A billion-laughs bomb: a DTD is never read, so its entities are never expanded; the
// reference stays as text and the file costs what its bytes cost.
TEST(ParseResults, NeverExpandsDeclaredEntities) {
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  // Each level names the one below ten times, so lol9 expanded in full would be 10^9 copies of
  // "lol", about 3 GB, from a text of a few hundred bytes.
  for (int level = 1; level <= 9; ++level) {
    xml += fmt::format("<!ENTITY lol{} \"", level);
    for (int i = 0; i < 10; ++i) {
      xml += level == 1 ? "&lol;" : fmt::format("&lol{};", level - 1);
    }
    xml += "\">\n";
  }
  xml += "]>\n<testsuite><testcase name=\"&lol9;\" classname=\"&amp;&#65;\"/></testsuite>\n";
  // Started once the text is built, so that the limit below covers the parsing and not the set-up.
  const auto start = std::chrono::steady_clock::now();
  const auto tests = tool::parse_results(xml, "bomb.xml");
  ASSERT_EQ(1U, tests.size());
  EXPECT_EQ("&lol9;", tests[0].name);
  // The predefined entity and the character reference are still decoded; just the names the DTD
  // declares stay as text.
  EXPECT_EQ("&A", tests[0].classname);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A missing name gives an empty one rather than dropping the test case, and bytes that are not
// valid UTF-8 come through unchanged.
TEST(ParseResults, KeepsNamelessTestsAndInvalidUtf8AsGiven) {
  const auto tests = tool::parse_results(
      "<testsuite><testcase classname=\"c\"/><testcase name=\"bad\xff\xfe\"/></testsuite>",
      "results.xml");
  ASSERT_EQ(2U, tests.size());
  EXPECT_EQ("", tests[0].name);
  EXPECT_EQ("bad\xff\xfe", tests[1].name);
}

TEST(ParseResults, CutsLongMessagesToOneLine) {
  struct Row {
    // Owns its text, unlike the rows of the other tables: these strings are built at run time, and
    // a view of them would dangle.
    std::string message;
    std::string cut;
  };

  // The limit is 300 bytes before the "...". In the second row the run of line ends and blanks
  // shrinks to one blank, which is byte 300, so "y" is cut. In the third, the two-byte character
  // would end at byte 301 and is dropped whole, leaving 299.
  const Row rows[] = {
      {std::string(1000, 'x'), std::string(300, 'x') + "..."},
      // A blank and the character after it cross the limit together.
      {std::string(299, 'x') + "\n\n  yz", std::string(299, 'x') + " ..."},
      // A character of two bytes that the limit would split.
      {std::string(299, 'x') + "\xc3\xa9z", std::string(299, 'x') + "..."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cut);
    const auto tests = tool::parse_results(
        fmt::format("<testsuite><testcase name=\"t\"><failure>{}</failure></testcase></testsuite>",
                    row.message),
        "results.xml");
    ASSERT_EQ(1U, tests.size());
    EXPECT_EQ(row.cut, tests[0].message);
  }
}

// The classname is the same for every case, so in the merge the name alone tells them apart.
tool::TestCase test_case(std::string name, TestOutcome outcome, std::string file = "") {
  tool::TestCase test;
  test.name = std::move(name);
  test.classname = "Suite";
  test.outcome = outcome;
  test.file = std::move(file);
  return test;
}

// The same test case in two files is one: failed wins and the disagreement is named; a file
// given by one of them is kept; nameless test cases stay apart.
TEST(TestRun, MergesTestCasesOfManyFiles) {
  tool::TestRun run;
  tool::add_to_run(run,
                   {test_case("A", TestOutcome::kPassed), test_case("B", TestOutcome::kSkipped),
                    test_case("", TestOutcome::kPassed)});
  tool::add_to_run(run,
                   {test_case("A", TestOutcome::kFailed, "a_test.cpp"),
                    test_case("B", TestOutcome::kPassed), test_case("", TestOutcome::kFailed)});
  EXPECT_EQ(2U, run.files);
  // A, B and the two nameless ones, in the order they were first added.
  ASSERT_EQ(4U, run.tests.size());
  EXPECT_EQ(TestOutcome::kFailed, run.tests[0].outcome);
  EXPECT_EQ("a_test.cpp", run.tests[0].file);
  EXPECT_EQ(TestOutcome::kPassed, run.tests[1].outcome);
  // B is missing here: skipped in one file and passed in the other counts as passed, not as a
  // disagreement.
  EXPECT_EQ((std::vector<std::string>{"Suite.A"}), run.conflicts);
}

}  // namespace
