/*
 * Plays scripted events into a ConsoleReport and compares the exact text it writes. StringWriter
 * collects that text in memory. report_of wraps a list of events between run_started and
 * run_finished with fixed closing figures; tests that need other figures, a time limit or a report
 * left unfinished call the report directly. write_listing is checked on its own, since it needs no
 * report.
 */
#include "harness/console_report.h"

#include <string>

#include <gtest/gtest.h>

namespace harness {
namespace {

class StringWriter : public Writer {
 public:
  void write(std::string_view text) override { written.append(text); }

  std::string written;
};

// An empty body for the Case values built here; these tests look at names and text and do not run
// it.
void nothing() {}

// One call on the report. `outcome` matters for kEnd alone; the other kinds ignore it.
struct Event {
  enum Kind { kStart, kSlow, kEnd } kind;

  std::string_view name;
  Outcome outcome = Outcome::kOk;
};

std::string report_of(const ConsoleStyle& style, std::initializer_list<Event> events,
                      std::size_t selected) {
  StringWriter out;
  ConsoleReport report(out, style);
  report.run_started(selected);
  for (const Event& event : events) {
    const Case entry{event.name, nothing};
    switch (event.kind) {
      case Event::kStart:
        report.case_started(entry);
        break;
      case Event::kSlow:
        report.case_slow(entry, std::chrono::seconds(60));
        break;
      case Event::kEnd:
        // A failed case carries the output "why\n" and the others none, which gives the failures
        // section a known text to show.
        report.case_finished({.name = event.name,
                              .outcome = event.outcome,
                              .output = event.outcome == Outcome::kFailed ? "why\n" : ""});
        break;
    }
  }
  // These figures appear in the expected summaries as "3 filtered out" and "finished in 1.23s".
  report.run_finished(3, std::chrono::milliseconds(1234));
  return out.written;
}

constexpr ConsoleStyle kTerse{.format = ReportFormat::kTerse};
// `serial` decides whether "test a ... " is written when the case starts or the whole line when it
// ends.
constexpr ConsoleStyle kSerial{.format = ReportFormat::kPretty, .serial = true};
constexpr ConsoleStyle kParallel{.format = ReportFormat::kPretty, .serial = false};

// The passes of a and c give "..", and b's failure closes that line with " 2/5", the cases
// finished so far out of the total. The marks for d and e then begin a new line, ".i". Starts
// print nothing in this form, and d and e show that an end needs no start before it.
TEST(ConsoleReport, TerseFailureEndsTheProgressLineAndTakesALineOfItsOwn) {
  EXPECT_EQ(
      "\nrunning 5 tests\n"
      ".. 2/5\n"
      "b --- FAILED\n"
      ".i\n"
      "failures:\n\n---- b stdout ----\nwhy\n\n\nfailures:\n    b\n\n"
      "test result: FAILED. 3 passed; 1 failed; 1 ignored; 0 measured; 3 filtered out; "
      "finished in 1.23s\n\n",
      report_of(kTerse,
                {{Event::kStart, "a"},
                 {Event::kEnd, "a"},
                 {Event::kStart, "c"},
                 {Event::kEnd, "c"},
                 {Event::kStart, "b"},
                 {Event::kEnd, "b", Outcome::kFailed},
                 {Event::kEnd, "d"},
                 {Event::kEnd, "e", Outcome::kIgnored}},
                5));
}

// With no marks written yet there is no line to close, so " 0/1" must not appear.
TEST(ConsoleReport, TerseFailureFirstHasNoEmptyProgressLine) {
  const std::string text = report_of(kTerse, {{Event::kEnd, "b", Outcome::kFailed}}, 1);
  EXPECT_TRUE(text.starts_with("\nrunning 1 test\nb --- FAILED\n\nfailures:\n")) << text;
}

// Of 90 marks the first 87 fill a line, closed by " 87/90", and three follow. The run is left
// unfinished so that the text stops right after them.
TEST(ConsoleReport, TerseProgressLineEndsAfter87Marks) {
  StringWriter out;
  ConsoleReport report(out, kTerse);
  report.run_started(90);
  for (int i = 0; i < 90; ++i) {
    report.case_finished({.name = "a"});
  }
  EXPECT_EQ("\nrunning 90 tests\n" + std::string(87, '.') + " 87/90\n...", out.written);
}

// A serial report has already opened "test a ... " at the start, so the notice must first end that
// line, and the result line is later written again in full. A parallel report has nothing open.
// The terse form closes its marks with the count, here " 1/2", before the notice.
TEST(ConsoleReport, SlowCaseGetsALineOfItsOwn) {
  struct Row {
    const char* title;
    ConsoleStyle style;
    std::string lines;
  };

  const Row kRows[] = {
      {"serial", kSerial,
       "test a ... \ntest a has been running for over 60 seconds\ntest a ... ok\n"},
      {"parallel", kParallel, "test a has been running for over 60 seconds\ntest a ... ok\n"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.title);
    const std::string text =
        report_of(row.style, {{Event::kStart, "a"}, {Event::kSlow, "a"}, {Event::kEnd, "a"}}, 1);
    EXPECT_EQ("\nrunning 1 test\n" + row.lines +
                  "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 3 filtered out; "
                  "finished in 1.23s\n\n",
              text);
  }
  const std::string terse =
      report_of(kTerse, {{Event::kEnd, "a"}, {Event::kSlow, "b"}, {Event::kEnd, "b"}}, 2);
  EXPECT_TRUE(terse.starts_with(
      "\nrunning 2 tests\n. 1/2\ntest b has been running for over 60 seconds\n.\ntest result"))
      << terse;
}

// 32 is green, 33 yellow and 31 red, each reset right after the word. In the summary the full stop
// after FAILED is already plain, and the name in the closing list has no colour.
TEST(ConsoleReport, ColoursOnlyTheResultWords) {
  const ConsoleStyle style{.format = ReportFormat::kPretty, .color = true, .serial = false};
  const std::string text = report_of(style,
                                     {{Event::kEnd, "a"},
                                      {Event::kEnd, "b", Outcome::kIgnored},
                                      {Event::kEnd, "c", Outcome::kFailed}},
                                     3);
  EXPECT_NE(std::string::npos, text.find("test a ... \x1b[32mok\x1b[0m\n"));
  EXPECT_NE(std::string::npos, text.find("test b ... \x1b[33mignored\x1b[0m\n"));
  EXPECT_NE(std::string::npos, text.find("test c ... \x1b[31mFAILED\x1b[0m\n"));
  EXPECT_NE(std::string::npos, text.find("\ntest result: \x1b[31mFAILED\x1b[0m. 1 passed;"));
  EXPECT_NE(std::string::npos, text.find("\nfailures:\n    c\n"));
}

// The pretty footer stays even for no cases, with its empty line, and says "1 test" for one. The
// terse form of an empty listing is no text at all.
TEST(ConsoleReport, ListingFooterOnlyInThePrettyForm) {
  struct Row {
    std::size_t count;
    ReportFormat format;
    std::string listing;
  };

  const Case kCases[] = {{"a", nothing}, {"b", nothing}};
  const Row kRows[] = {
      {2, ReportFormat::kPretty, "a: test\nb: test\n\n2 tests, 0 benchmarks\n"},
      {1, ReportFormat::kPretty, "a: test\n\n1 test, 0 benchmarks\n"},
      {0, ReportFormat::kPretty, "\n0 tests, 0 benchmarks\n"},
      {2, ReportFormat::kTerse, "a: test\nb: test\n"},
      {0, ReportFormat::kTerse, ""},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.listing);
    StringWriter out;
    // Taking a prefix lets the same two cases serve counts 0 to 2.
    write_listing(out, std::span(kCases).first(row.count), row.format);
    EXPECT_EQ(row.listing, out.written);
  }
}

// Reaching a threshold counts as passing it: 499ms is plain, 500ms yellow and 1s red. One
// nanosecond below 1s prints as 1.000s but stays yellow, so the comparison must use the duration
// and not the rounded text.
TEST(ConsoleReport, TimeSpanIsColouredFromTheWarnAndCriticalThresholds) {
  using namespace std::chrono_literals;

  struct Row {
    std::chrono::nanoseconds duration;
    bool color;
    std::string line;
  };

  const Row kRows[] = {
      {499ms, true, "test a ... \x1b[32mok\x1b[0m <0.499s>\n"},
      {500ms, true, "test a ... \x1b[32mok\x1b[0m\x1b[33m <0.500s>\x1b[0m\n"},
      {999'999'999ns, true, "test a ... \x1b[32mok\x1b[0m\x1b[33m <1.000s>\x1b[0m\n"},
      {1s, true, "test a ... \x1b[32mok\x1b[0m\x1b[31m <1.000s>\x1b[0m\n"},
      {1s, false, "test a ... ok <1.000s>\n"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.line);
    StringWriter out;
    ConsoleReport report(out, {.format = ReportFormat::kPretty,
                               .color = row.color,
                               .serial = false,
                               .report_time = true,
                               .thresholds = {500ms, 1s}});
    report.case_finished({.name = "a", .duration = row.duration});
    EXPECT_EQ(row.line, out.written);
  }
}

// The slow case counts among the 2 failed but is named just in the time limit section, apart from
// the ordinary failures.
TEST(ConsoleReport, TimeLimitFailuresHaveTheirOwnSection) {
  StringWriter out;
  ConsoleReport report(out, {.format = ReportFormat::kPretty, .serial = false});
  report.run_started(3, 99);
  report.case_finished({.name = "slow", .outcome = Outcome::kFailed, .time_limit_exceeded = true});
  report.case_finished({.name = "fails", .outcome = Outcome::kFailed, .output = "why\n"});
  report.case_finished({.name = "passes"});
  EXPECT_FALSE(report.run_finished(0, std::chrono::seconds(1)));
  EXPECT_EQ(
      "\nrunning 3 tests (shuffle seed: 99)\n"
      "test slow ... FAILED (time limit exceeded)\n"
      "test fails ... FAILED\n"
      "test passes ... ok\n"
      "\nfailures:\n\n---- fails stdout ----\nwhy\n\n\nfailures:\n    fails\n"
      "\nfailures (time limit exceeded):\n\nfailures (time limit exceeded):\n    slow\n"
      "\ntest result: FAILED. 1 passed; 2 failed; 0 ignored; 0 measured; 0 filtered out; "
      "finished in 1.00s\n\n",
      out.written);
}

// What a tool printed reaches the reader's terminal through the failures section: its
// control characters are shown, not obeyed, in both console forms.
TEST(ConsoleReport, FailuresShowControlCharactersEscaped) {
  // The literal is split after \x9b because a hex escape takes in every hex digit that follows,
  // and "31" would join it.
  const std::string printed =
      "stderr=\x1b[2J\x1b]0;title\x07 done\r\x01\x7f \xc2\x9b"
      "31m \xff\tend\n";
  const std::string shown =
      "stderr=\\x1b[2J\\x1b]0;title\\x07 done\\r\\x01\\x7f \\u{9b}31m \xEF\xBF\xBD\tend\n";
  for (const ConsoleStyle& style : {kTerse, kSerial}) {
    StringWriter out;
    ConsoleReport report(out, style);
    report.run_started(1);
    report.case_finished({.name = "a", .outcome = Outcome::kFailed, .output = printed});
    report.run_finished(0, std::chrono::milliseconds(0));
    EXPECT_NE(out.written.find("---- a stdout ----\n" + shown + "\n"), std::string::npos)
        << out.written;
    // Both styles print without colour, so an escape byte here could come just from the case's
    // output.
    EXPECT_EQ(out.written.find('\x1b'), std::string::npos) << out.written;
  }
}

}  // namespace
}  // namespace harness
