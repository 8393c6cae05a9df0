// The JSON events and the JUnit document, read back with real parsers: every text a
// case produced must come back exactly, whatever bytes it holds.

#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "harness/json_report.h"
#include "harness/json_text.h"
#include "harness/junit_report.h"
#include "tests/harness/demo_output.h"

namespace harness {
namespace {

using namespace std::chrono_literals;

class StringWriter : public Writer {
 public:
  // Appends, so a report may write one event or element in several pieces and the test still sees
  // them joined in order.
  void write(std::string_view text) override { written.append(text); }

  std::string written;
};

// Every byte that needs care: CDATA's end, markup, quotes, a backslash, control bytes,
// the short escapes, invalid UTF-8 (a stray byte, a cut sequence), valid UTF-8 and
// U+FFFE, which is UTF-8 but no XML character.
const std::string kNasty =
    "a]]>b<c&d\"e'f\\g\x01h\x1bi\x7fj\tk\rl\bm\fn\xffo\xc3p \xc3\xa9 \xef\xbf\xbe.";

// kNasty as JSON gives it back: invalid UTF-8 replaced, everything else kept.
const std::string kNastyFromJson =
    "a]]>b<c&d\"e'f\\g\x01h\x1bi\x7fj\tk\rl\bm\fn\xef\xbf\xbdo\xef\xbf\xbdp \xc3\xa9 "
    "\xef\xbf\xbe.";

// kNasty as XML 1.0 gives it back: what XML cannot hold is U+FFFD as well.
const std::string kNastyFromXml =
    "a]]>b<c&d\"e'f\\g\xef\xbf\xbdh\xef\xbf\xbdi\x7fj\tk\rl\xef\xbf\xbdm\xef\xbf\xbdn"
    "\xef\xbf\xbdo\xef\xbf\xbdp \xc3\xa9 \xef\xbf\xbd.";

void nothing() {}

// Builds a failed result whose parts depend on each other: failure_report wraps `text` in a header
// line with the case name, and output is what the case printed followed by that same report. The
// tests rely on this order when they compare the output read back.
CaseResult failed_with(std::string_view name, const std::string& printed, const std::string& text) {
  CaseResult result{.name = name, .outcome = Outcome::kFailed, .duration = 1234567ns};
  result.failure_text = text;
  result.failure_report = "thread '" + std::string(name) + "' failed at x.cpp:1:2:\n" + text + "\n";
  result.output = printed + result.failure_report;
  return result;
}

// The six events are the start of the run, one case start, three case ends and the end of the run.
// case_started is called for the first case only.
TEST(JsonReport, EveryLineIsOneEventThatReadsBackExactly) {
  StringWriter out;
  JsonReport report(out, {.report_time = true, .show_output = true});
  report.run_started(3, 18446744073709551615u);
  report.case_started({"bad\"name", nothing});
  report.case_finished(failed_with("bad\"name", kNasty, "why"));
  report.case_finished({.name = "passes", .output = kNasty, .duration = 79447391ns});
  report.case_finished({.name = "skipped", .outcome = Outcome::kIgnored});
  EXPECT_FALSE(report.run_finished(2, 1.5s));

  std::vector<nlohmann::json> events;
  // Parsing line by line shows that newlines inside a text are escaped: the failure report
  // contains some, and a raw one would cut its event into two lines that do not parse.
  for (const std::string& line : harness_test::lines_of(out.written)) {
    SCOPED_TRACE(line);
    events.push_back(nlohmann::json::parse(line));
  }
  ASSERT_EQ(6u, events.size());
  // The seed is the largest 64-bit value. Had it passed through a double, which has 53 significant
  // bits, it would come back rounded.
  EXPECT_EQ(18446744073709551615u, events[0]["shuffle_seed"].get<std::uint64_t>());
  EXPECT_EQ("bad\"name", events[1]["name"]);
  EXPECT_EQ(kNastyFromJson + "thread 'bad\"name' failed at x.cpp:1:2:\nwhy\n", events[2]["stdout"]);
  // 1234567 ns is 0.001234567 s. Exact equality works because the literal and the parsed text are
  // the same decimal and so give the same double.
  EXPECT_EQ(0.001234567, events[2]["exec_time"].get<double>());
  EXPECT_EQ(kNastyFromJson, events[3]["stdout"]);
  EXPECT_EQ(0.079447391, events[3]["exec_time"].get<double>());
  EXPECT_EQ("ignored", events[4]["event"]);
  // The whole object is compared, so a missing or additional key fails too. The outer parentheses
  // keep the macro from splitting its argument at the commas inside the braces.
  EXPECT_EQ((nlohmann::json{{"type", "suite"},
                            {"event", "failed"},
                            {"passed", 1},
                            {"failed", 1},
                            {"ignored", 1},
                            {"measured", 0},
                            {"filtered_out", 2},
                            {"exec_time", 1.5}}),
            events[5]);
}

TEST(JsonText, SecondsAreTheShortestDecimalWithoutExponent) {
  struct Row {
    double seconds;
    std::string_view text;
  };

  // 1e-9 must be spelled out as 0.000000001, and whole seconds such as 100 get no decimal point.
  constexpr Row kRows[] = {
      {0.079447391, "0.079447391"}, {2.5, "2.5"}, {0, "0"}, {1e-9, "0.000000001"}, {100, "100"}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.text, decimal_seconds(std::chrono::duration<double>(row.seconds)));
  }
}

TEST(JsonText, EscapesAsTheEventsDo) {
  EXPECT_EQ(R"("\"\\\n\t\r\b\f\u0001\u001f\u007f é")", json_string("\"\\\n\t\r\b\f\x01\x1f\x7f é"));
  EXPECT_EQ("\"\xef\xbf\xbd\"", json_string("\xff"));
}

// The JUnit conventions CI report readers rely on, and every text read back.
TEST(JunitReport, DocumentLoadsAndGivesBackEveryText) {
  StringWriter out;
  JunitReport report(out);
  report.run_started(5, std::nullopt);
  report.case_finished({.name = "passes", .duration = 250ms});
  // The second line in the failure text lets the checks below tell the message, which holds the
  // first line only, from the element's body, which holds the full report.
  report.case_finished(failed_with("fails", kNasty, "first: " + kNasty + "\nsecond line"));
  CaseResult slow{.name = "slow", .outcome = Outcome::kFailed, .duration = 2s};
  slow.time_limit_exceeded = true;
  report.case_finished(slow);
  report.case_finished({.name = "skipped", .outcome = Outcome::kIgnored});
  EXPECT_FALSE(report.run_finished(7, 3.25s));

  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_string(out.written.c_str());
  ASSERT_TRUE(parsed) << parsed.description() << "\n" << out.written;
  const pugi::xml_node suite = document.child("testsuites").child("testsuite");
  EXPECT_STREQ("issues", suite.attribute("name").value());
  // Five is the count announced to run_started, not the number of finished cases, which is four
  // here.
  EXPECT_EQ(5, suite.attribute("tests").as_int());
  // Both the failed case and the one over its time limit count as failures; neither counts as an
  // error.
  EXPECT_EQ(2, suite.attribute("failures").as_int());
  EXPECT_EQ(0, suite.attribute("errors").as_int());
  EXPECT_EQ(1, suite.attribute("skipped").as_int());
  EXPECT_EQ(3.25, suite.attribute("time").as_double());
  // The value depends on the clock, so only its length is checked: YYYY-MM-DDTHH:MM:SS has 19
  // characters.
  EXPECT_EQ(19u, std::string_view(suite.attribute("timestamp").value()).size());
  // Readers that take the totals from the root find those of the one suite.
  const pugi::xml_node root = document.child("testsuites");
  // Each pair is the root's attribute, then the suite's. The names differ once: the root's
  // `disabled` carries the suite's `skipped`. The values are compared as text, so both must also
  // be formatted alike.
  const std::pair<const char*, const char*> kTotals[] = {{"tests", "tests"},
                                                         {"failures", "failures"},
                                                         {"errors", "errors"},
                                                         {"disabled", "skipped"},
                                                         {"time", "time"}};
  for (const auto& [total, count] : kTotals) {
    EXPECT_STREQ(suite.attribute(count).value(), root.attribute(total).value()) << total;
  }

  std::vector<pugi::xml_node> cases;
  for (const pugi::xml_node testcase : suite.children("testcase")) {
    EXPECT_STREQ("integration", testcase.attribute("classname").value());
    cases.push_back(testcase);
  }
  // Fatal on purpose, since the checks below index `cases` up to 3. The elements are expected in
  // the order in which the cases finished.
  ASSERT_EQ(4u, cases.size());
  EXPECT_STREQ("passes", cases[0].attribute("name").value());
  EXPECT_EQ(0.25, cases[0].attribute("time").as_double());
  EXPECT_TRUE(cases[0].first_child().empty());

  const pugi::xml_node failure = cases[1].child("failure");
  EXPECT_STREQ("assert", failure.attribute("type").value());
  // By default pugixml reads a raw tab in an attribute as a space and a raw carriage return as a
  // newline, so this match requires both to be written as character references.
  EXPECT_EQ("first: " + kNastyFromXml, failure.attribute("message").value());
  // text().get() returns just the first text or CDATA child. A section split in two around `]]>`
  // would come back cut, so the content has to sit in one node.
  EXPECT_EQ("thread 'fails' failed at x.cpp:1:2:\nfirst: " + kNastyFromXml + "\nsecond line\n",
            failure.text().get());
  // The result's output ended with the failure report, but only the printed part is expected here;
  // the report belongs to the failure element.
  EXPECT_EQ(kNastyFromXml, cases[1].child("system-out").text().get());

  EXPECT_STREQ("timeout", cases[2].child("failure").attribute("type").value());
  EXPECT_STREQ("time limit exceeded", cases[2].child("failure").attribute("message").value());
  EXPECT_EQ(2.0, cases[2].attribute("time").as_double());
  EXPECT_FALSE(cases[3].child("skipped").empty());
}

// With two threads the order of the cases may vary, so this checks counts and the presence of
// attributes rather than positions.
TEST(JunitReport, FailingDemoRunLoadsWithTheUsualStructure) {
  const harness_test::ChildResult run = harness_test::run_demo(
      {.args = {"-Zunstable-options", "--format=junit", "--test-threads=2", "--skip=slow"}});
  EXPECT_EQ(101, run.status);
  EXPECT_EQ("", run.err);
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(run.out.c_str())) << run.out;
  const pugi::xml_node suite = document.child("testsuites").child("testsuite");
  for (const char* name : {"name", "tests", "failures", "errors", "skipped", "time"}) {
    EXPECT_FALSE(suite.attribute(name).empty()) << name;
  }
  EXPECT_EQ(6, suite.attribute("tests").as_int());
  EXPECT_EQ(4, suite.attribute("failures").as_int());
  int failures = 0;
  for (const pugi::xml_node testcase : suite.children("testcase")) {
    for (const char* name : {"name", "classname", "time"}) {
      EXPECT_FALSE(testcase.attribute(name).empty()) << name;
    }
    // A missing child is a null node, which converts to false, so passing cases skip this block.
    if (const pugi::xml_node failure = testcase.child("failure")) {
      ++failures;
      EXPECT_NE("", std::string(failure.attribute("message").value()));
    }
  }
  EXPECT_EQ(4, failures);
}

}  // namespace
}  // namespace harness
