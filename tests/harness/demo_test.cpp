// Drives the demo program through the runner's command line, report and exit
// status, as a user would.

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/harness/demo_output.h"

namespace harness_test {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

// Names a table row in failure messages the way a shell would take it, for example
// "ISSUES_TEST_THREADS=1 demo --list". Arguments are joined by spaces without quoting, so an empty
// one is hard to see.
std::string describe(const std::vector<std::string>& args, const Env& env) {
  std::string text;
  for (const auto& [name, value] : env) {
    text += fmt::format("{}={} ", name, value);
  }
  return text + fmt::format("demo {}", fmt::join(args, " "));
}

// Every expected line appears in `text` as a whole line, in this order.
testing::AssertionResult has_lines_in_order(const std::string& text,
                                            const std::vector<std::string>& expected) {
  // Masking comes first, so expected lines must say "finished in N.NNs"; a line with real figures
  // would not be found.
  const std::vector<std::string> lines = lines_of(mask_duration(text));
  auto from = lines.begin();
  for (const std::string& line : expected) {
    // The search resumes after the previous match and skips lines in between, so `expected` may
    // leave lines out but not reorder them.
    from = std::find(from, lines.end(), line);
    if (from == lines.end()) {
      return testing::AssertionFailure()
             << "missing (in this order) the line \"" << line << "\" in:\n"
             << text;
    }
    // Stepping past the match makes a repeated line need a second occurrence: "failures:" listed
    // twice is met by the section's heading and by the list of names, not by one line twice.
    ++from;
  }
  return testing::AssertionSuccess();
}

// One run of the demo and what it must show. `out` is a partial check, so a row names just the
// lines it is about, while an empty `err` is a strict one.
struct RunRow {
  std::vector<std::string> args;
  // Put on top of an environment from which run_child has removed the ISSUES_TEST_ variables, so
  // the settings of the surrounding test run do not leak into a row.
  Env env;
  // 101 when a case failed. A selection that matches nothing, such as "Check" with its capital
  // letter, still ends with 0.
  int status;
  // Lines that stdout holds in this order (durations masked), among others.
  std::vector<std::string> out;
  // Lines that stderr holds in this order; when empty, stderr must be empty.
  std::vector<std::string> err = {};
};

// The slow case takes seconds: only the rows about it select it. Rows that expect
// several case lines in order run one case at a time.
const RunRow kRuns[] = {
    // Selection and counts.
    {{"--skip", "slow"},
     {},
     101,
     {"", "running 6 tests",
      "test result: FAILED. 2 passed; 4 failed; 0 ignored; 0 measured; 1 filtered out; "
      "finished in N.NNs",
      ""}},
    {{"--test-threads=1", "check"},
     {},
     101,
     {"running 2 tests", "test check_fails ... FAILED", "test check_passes ... ok",
      "test result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 5 filtered out; "
      "finished in N.NNs"}},
    {{"throw_int", "check_passes"},
     {},
     101,
     {"running 2 tests",
      "test result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 5 filtered out; "
      "finished in N.NNs"}},
    {{"--exact", "check_passes"},
     {},
     0,
     {"running 1 test", "test check_passes ... ok",
      "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 6 filtered out; "
      "finished in N.NNs"}},
    {{"--exact", "check"},
     {},
     0,
     {"running 0 tests",
      "test result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 7 filtered out; "
      "finished in N.NNs"}},
    {{"Check"},
     {},
     0,
     {"running 0 tests",
      "test result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; "
      "7 filtered out; finished in N.NNs"}},
    {{"--skip", "throw", "--skip", "fail", "--skip", "slow"},
     {},
     0,
     {"running 2 tests",
      "test result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; "
      "5 filtered out; finished in N.NNs"}},
    {{"--exact", "--skip", "check_fails", "check_fails", "check_passes"},
     {},
     0,
     {"running 1 test", "test check_passes ... ok"}},
    {{"--exact", "--skip", "check", "check_passes"}, {}, 0, {"running 1 test"}},
    {{"--ignored"},
     {},
     0,
     {"running 0 tests",
      "test result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; "
      "0 filtered out; finished in N.NNs"}},
    {{"--include-ignored", "--exact", "check_passes"}, {}, 0, {"running 1 test"}},
    {{"--bench", "check"},
     {},
     0,
     {"running 2 tests", "test check_fails ... ignored", "test check_passes ... ignored",
      "test result: ok. 0 passed; 0 failed; 2 ignored; 0 measured; 5 filtered out; "
      "finished in N.NNs"}},
    {{"--bench", "--test", "--exact", "check_passes"}, {}, 0, {"test check_passes ... ok"}},
    // The experimental mode's variables are read only under the mode, and the time
    // variables only with --report-time or --ensure-time.
    {{"--exact", "check_passes"},
     {{"ISSUES_TEST_SHUFFLE_SEED", "x"},
      {"ISSUES_TEST_SHUFFLE", "1"},
      {"ISSUES_TEST_TIME_INTEGRATION", "x"}},
     0,
     {"running 1 test", "test check_passes ... ok"}},
    {{"-Zunstable-options", "--exact", "check_passes"},
     {{"ISSUES_TEST_TIME_INTEGRATION", "x"}, {"ISSUES_TEST_TIME_UNIT", "x"}},
     0,
     {"running 1 test", "test check_passes ... ok"}},
    {{"-Zunstable-options", "--exact", "check_passes"},
     {{"ISSUES_TEST_SHUFFLE", "0"}},
     0,
     {"running 1 test", "test check_passes ... ok"}},
    {{"-Zunstable-options", "--exclude-should-panic", "--force-run-in-process", "--exact",
      "check_passes"},
     {},
     0,
     {"running 1 test", "test check_passes ... ok"}},

    {{"--logfile", "run.log", "--exact", "check_passes"},
     {},
     0,
     {"test check_passes ... ok"},
     {"warning: `--logfile` is deprecated"}},
    // Forms of the report.
    {{"-q", "--format", "pretty", "--exact", "check_passes"}, {}, 0, {"test check_passes ... ok"}},
    {{"--format", "terse", "--exact", "check_passes"},
     {},
     0,
     {"running 1 test", ".",
      "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; "
      "6 filtered out; finished in N.NNs"}},
    {{"--color", "always", "--test-threads=1", "--exact", "check_passes", "throw_int"},
     {},
     101,
     {"test check_passes ... \x1b[32mok\x1b[0m", "test throw_int ... \x1b[31mFAILED\x1b[0m",
      "test result: \x1b[31mFAILED\x1b[0m. 1 passed; 1 failed; 0 ignored; 0 measured; "
      "5 filtered out; finished in N.NNs"}},
    {{"--color", "always", "-q", "--bench", "--exact", "check_passes"},
     {},
     0,
     {"\x1b[33mi\x1b[0m"}},
    {{"--color", "never", "--exact", "check_passes"}, {}, 0, {"test check_passes ... ok"}},
    // Capture, the failures and successes sections.
    {{"--exact", "print_then_fail"},
     {},
     101,
     {"failures:", "", "---- print_then_fail stdout ----", "to stdout before failing",
      "to stderr before failing", "the printed lines come first", "", "",
      "failures:", "    print_then_fail", "",
      "test result: FAILED. 0 passed; 1 failed; 0 ignored; "
      "0 measured; 6 filtered out; finished in N.NNs"}},
    {{"--exact", "throw_runtime_error"},
     {},
     101,
     {"---- throw_runtime_error stdout ----",
      "thread 'throw_runtime_error' failed:", "the disk is on fire", ""}},
    {{"--exact", "throw_int"},
     {},
     101,
     {"---- throw_int stdout ----",
      "thread 'throw_int' failed:", "an exception of type `int` escaped the case", ""}},
    {{"--no-capture", "--exact", "print_then_fail"},
     {},
     101,
     {"failures:", "", "failures:", "    print_then_fail"},
     {"to stderr before failing", "the printed lines come first"}},
    {{"--nocapture", "--exact", "print_then_fail"},
     {},
     101,
     {"failures:", "", "failures:", "    print_then_fail"},
     {"to stderr before failing", "the printed lines come first"}},
    {{"--exact", "print_then_fail"},
     {{"ISSUES_TEST_NOCAPTURE", "1"}},
     101,
     {"failures:", "", "failures:", "    print_then_fail"},
     {"to stderr before failing", "the printed lines come first"}},
    {{"--exact", "print_then_fail"},
     {{"ISSUES_TEST_NOCAPTURE", "0"}},
     101,
     {"---- print_then_fail stdout ----", "to stderr before failing"}},
    {{"--show-output", "--exact", "print_then_pass", "check_passes"},
     {},
     0,
     {"", "successes:", "", "---- print_then_pass stdout ----", "to stdout while passing",
      "to stderr while passing", "", "", "successes:", "    check_passes", "    print_then_pass",
      "",
      "test result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 5 filtered out; "
      "finished in N.NNs"}},
    // The thread count: with one at a time a case's line opens before it starts, so
    // what an uncaptured case prints lands after "test {name} ... ".
    {{"--no-capture", "--exact", "print_then_pass"},
     {{"ISSUES_TEST_THREADS", "1"}},
     0,
     {"test print_then_pass ... to stdout while passing", "ok"},
     {"to stderr while passing"}},
    {{"--no-capture", "--exact", "print_then_pass"},
     {{"ISSUES_TEST_THREADS", "+2"}},
     0,
     {"to stdout while passing", "test print_then_pass ... ok"},
     {"to stderr while passing"}},
    {{"--no-capture", "--test-threads", "1", "--exact", "print_then_pass"},
     {{"ISSUES_TEST_THREADS", "2"}},
     0,
     {"test print_then_pass ... to stdout while passing", "ok"},
     {"to stderr while passing"}},
    {{"--no-capture", "--test-threads=3", "--exact", "print_then_pass"},
     {{"ISSUES_TEST_THREADS", "1"}},
     0,
     {"to stdout while passing", "test print_then_pass ... ok"},
     {"to stderr while passing"}},
    {{"--test-threads", "2", "--exact", "check_passes"},
     {{"ISSUES_TEST_THREADS", "many"}},
     0,
     {"test check_passes ... ok"}},
    // Listing.
    {{"--list"},
     {},
     0,
     {"check_fails: test", "check_passes: test", "print_then_fail: test", "print_then_pass: test",
      "slow_case_passes: test", "throw_int: test", "throw_runtime_error: test", "",
      "7 tests, 0 benchmarks"}},
    {{"--list", "--exact", "throw_int"}, {}, 0, {"throw_int: test", "", "1 test, 0 benchmarks"}},
    {{"--list", "check"}, {{"ISSUES_TEST_THREADS", "0"}}, 0, {"check_fails: test"}},
};

// The counts follow from the demo's seven cases. "--skip slow" leaves six: check_passes and
// print_then_pass pass, the other four fail, and one is filtered out. Skipping "throw", "fail" and
// "slow" removes two, two and one, which leaves 2 passed and 5 filtered out. A new case in the
// demo therefore changes the numbers in many rows.
TEST(Demo, RunsReportAndEndAsTheCommandLineSays) {
  for (const RunRow& row : kRuns) {
    // Some rows also fix which setting wins. A skip beats a filter that names the same case, and
    // under --exact a skip must match the whole name, so "--skip check" does not remove
    // check_passes. --test-threads beats ISSUES_TEST_THREADS, and the value "many" is then not
    // even an error.
    SCOPED_TRACE(describe(row.args, row.env));
    const ChildResult result = run_demo({.args = row.args, .env = row.env});
    // EXPECT rather than ASSERT, so one run reports a wrong status together with wrong output and
    // the later rows still run.
    EXPECT_EQ(row.status, result.status);
    EXPECT_TRUE(has_lines_in_order(result.out, row.out));
    // Without this branch an empty list would accept whatever stderr holds, and an unexpected
    // warning would go unnoticed.
    if (row.err.empty()) {
      EXPECT_EQ("", result.err);
    } else {
      EXPECT_TRUE(has_lines_in_order(result.err, row.err));
    }
  }
}

// -q selects the terse form, which leaves out the empty line and the count that the pretty listing
// ends with. The filter "throw" matches two names as a substring.
TEST(Demo, TerseListingHasNoFooter) {
  const ChildResult result = run_demo({.args = {"--list", "-q", "throw"}});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("throw_int: test\nthrow_runtime_error: test\n", result.out);
}

// Compares the whole text, since has_lines_in_order would let extra or missing empty lines through
// at either end.
TEST(Demo, ReportEndsWithTheSummaryAndAnEmptyLine) {
  const ChildResult result = run_demo({.args = {"--exact", "check_passes"}});
  EXPECT_EQ(
      "\nrunning 1 test\ntest check_passes ... ok\n\ntest result: ok. 1 passed; 0 failed; "
      "0 ignored; 0 measured; 6 filtered out; finished in N.NNs\n\n",
      mask_duration(result.out));
}

// A run that must stop with an error. There is no status field, because the test expects 101 for
// all rows, and `err` is the whole of stderr, not a selection of lines.
struct ErrorRow {
  std::vector<std::string> args;
  Env env;
  std::string err;
};

// A sample of each kind of error; read_options's own tests hold the rest.
const ErrorRow kErrors[] = {
    {{"--frobnicate"}, {}, "error: Unrecognized option: 'frobnicate'\n"},
    {{"-x"}, {}, "error: Unrecognized option: 'x'\n"},
    {{"--test-threads"}, {}, "error: Argument to option 'test-threads' missing\n"},
    {{"--list=x"}, {}, "error: Option 'list' does not take an argument\n"},
    {{"-q", "-q"}, {}, "error: Option 'quiet' given more than once\n"},
    {{"--help", "--frobnicate"}, {}, "error: Unrecognized option: 'frobnicate'\n"},
    {{"--test-threads", "0"}, {}, "error: argument for --test-threads must not be 0\n"},
    {{"--test-threads", "two"},
     {},
     "error: argument for --test-threads must be a number > 0 (error: invalid digit found in "
     "string)\n"},
    {{"--color", "red"},
     {},
     "error: argument for --color must be auto, always, or never (was red)\n"},
    {{"--format", "xml"},
     {},
     "error: argument for --format must be pretty, terse, json or junit (was xml)\n"},
    {{"--format", "json"},
     {},
     "error: the format `json` is only accepted with the experimental mode "
     "`-Z unstable-options`\n"},
    {{"--shuffle"},
     {},
     "error: the option `--shuffle` is only accepted with the experimental mode "
     "`-Z unstable-options`\n"},
    {{"--report-time", "--fail-fast"},
     {},
     "error: the option `--fail-fast` is only accepted with the experimental mode "
     "`-Z unstable-options`\n"},
    {{"--exclude-should-panic"}, {}, "error: Unrecognized option: 'exclude-should-panic'\n"},
    // The experimental mode's own errors, in the order they are checked.
    {{"-Z", "other"}, {}, "error: Unrecognized option to `Z`\n"},
    {{"-Z=unstable-options"}, {}, "error: Unrecognized option to `Z`\n"},
    {{"-Z"}, {}, "error: Argument to option 'Z' missing\n"},
    {{"-Zunstable-options", "-Z", "unstable-options"},
     {},
     "error: Option 'Z' given more than once\n"},
    {{"-Z", "other", "--shuffle-seed", "x"}, {}, "error: Unrecognized option to `Z`\n"},
    {{"-Zunstable-options", "--shuffle-seed"},
     {},
     "error: Argument to option 'shuffle-seed' missing\n"},
    {{"-Zunstable-options", "--shuffle-seed", "1", "--shuffle-seed=2"},
     {},
     "error: Option 'shuffle-seed' given more than once\n"},
    {{"-Zunstable-options", "--shuffle-seed", "-1"},
     {},
     "error: argument for --shuffle-seed must be a number (error: invalid digit found in "
     "string)\n"},
    {{"-Zunstable-options", "--shuffle-seed", "18446744073709551616"},
     {},
     "error: argument for --shuffle-seed must be a number (error: number too large to fit in "
     "target type)\n"},
    {{"-Zunstable-options", "--report-time", "--shuffle-seed", "x"},
     {{"ISSUES_TEST_TIME_INTEGRATION", "fast"}},
     "error: ISSUES_TEST_TIME_INTEGRATION is `fast`, should be WARN,CRITICAL: two non-negative "
     "integers of milliseconds\n"},
    {{"-Zunstable-options", "--ensure-time"},
     {{"ISSUES_TEST_TIME_INTEGRATION", "900,100"}},
     "error: ISSUES_TEST_TIME_INTEGRATION is `900,100`, its warn time should not be above its "
     "critical time\n"},
    {{"-Zunstable-options", "--report-time"},
     {{"ISSUES_TEST_TIME_INTEGRATION", "1,2,3"}},
     "error: ISSUES_TEST_TIME_INTEGRATION is `1,2,3`, should be WARN,CRITICAL: two non-negative "
     "integers of milliseconds\n"},
    {{"-Zunstable-options", "--report-time"},
     {{"ISSUES_TEST_TIME_UNIT", "50"}},
     "error: ISSUES_TEST_TIME_UNIT is `50`, should be WARN,CRITICAL: two non-negative integers of "
     "milliseconds\n"},
    {{"-Zunstable-options", "--shuffle-seed", "x", "--test-threads", "0"},
     {},
     "error: argument for --shuffle-seed must be a number (error: invalid digit found in "
     "string)\n"},
    {{"-Zunstable-options", "--test-threads", "0"},
     {{"ISSUES_TEST_SHUFFLE_SEED", "seven"}},
     "error: ISSUES_TEST_SHUFFLE_SEED is `seven`, should be a number from 0 to "
     "18446744073709551615\n"},
    {{"-Zunstable-options", "--format", "xml"},
     {},
     "error: argument for --format must be pretty, terse, json or junit (was xml)\n"},
    {{"--ignored", "--include-ignored"},
     {},
     "error: the options --include-ignored and --ignored are mutually exclusive\n"},
    {{"--logfile", "run.log", "--color", "red"},
     {},
     "error: argument for --color must be auto, always, or never (was red)\n"},
    {{},
     {{"ISSUES_TEST_THREADS", "0"}},
     "error: ISSUES_TEST_THREADS is `0`, should be a positive integer\n"},
    {{},
     {{"ISSUES_TEST_THREADS", ""}},
     "error: ISSUES_TEST_THREADS is ``, should be a positive integer\n"},
    {{"--no-capture"},
     {{"ISSUES_TEST_THREADS", "2x"}},
     "error: ISSUES_TEST_THREADS is `2x`, should be a positive integer\n"},
};

// Rows with two mistakes fix which is reported. A bad time variable comes before a bad shuffle
// seed, and a bad seed, from the option or from its variable, before a bad thread count. The seed
// 18446744073709551616 is 2^64, one more than the largest accepted value. An empty
// ISSUES_TEST_THREADS counts as set and is refused, not taken as absent.
TEST(Demo, BadCommandLineOrEnvironmentStopsBeforeAnyCase) {
  for (const ErrorRow& row : kErrors) {
    SCOPED_TRACE(describe(row.args, row.env));
    const ChildResult result = run_demo({.args = row.args, .env = row.env});
    // A failed case ends the demo with 101 as well, so the status alone does not show that the
    // command line was refused; the two checks below do.
    EXPECT_EQ(101, result.status);
    // Even the "running N tests" line would show here, so empty output means that the run did not
    // begin.
    EXPECT_EQ("", result.out);
    // Equality also rules out other messages: with "--logfile run.log --color red" the colour
    // error stands alone, without the deprecation warning that --logfile gives in a good run.
    EXPECT_EQ(row.err, result.err);
  }
}

// The case sleeps for 2.5 seconds against a threshold of 1 second. A notice repeated every second
// would come at 1 and again at 2 seconds, so the case lasts long enough for the count below to
// catch it.
TEST(Demo, SlowCaseIsAnnouncedOnceAndKeepsRunning) {
  // One thread and two lay the report out differently: with one, the case's line is open when the
  // notice arrives and has to be ended first. Both must still hold the same two whole lines.
  const std::vector<std::string> kThreads[] = {{"--test-threads=1"}, {"--test-threads=2"}};
  for (const auto& threads : kThreads) {
    std::vector<std::string> args = threads;
    args.insert(args.end(), {"--exact", "slow_case_passes"});
    SCOPED_TRACE(describe(args, {}));
    const ChildResult result = run_demo({.args = args});
    EXPECT_EQ(0, result.status);
    EXPECT_TRUE(
        has_lines_in_order(result.out, {"test slow_case_passes has been running for over 1 seconds",
                                        "test slow_case_passes ... ok"}));
    const std::vector<std::string> lines = lines_of(result.out);
    // has_lines_in_order accepts further copies of a line, so "once" needs a count of its own.
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(),
                            "test slow_case_passes has been running for over 1 seconds"));
  }
}

TEST(Demo, HelpShowsUsageOptionsEnvironmentAndTheProgramsNotes) {
  // The third form pairs --help with a thread count of 0, which is an error by itself. Help wins
  // over such a bad value, but not over an unknown option: kErrors expects "--help --frobnicate"
  // to fail.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--test-threads", "0", "--help"}}) {
    SCOPED_TRACE(describe(args, {}));
    const ChildResult result = run_demo({.args = args});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    // run_child passes the same path as argv[0], so the usage line shows the program as it was
    // called.
    EXPECT_TRUE(result.out.starts_with(
        fmt::format("Usage: {} [OPTIONS] [FILTERS...]\n", HARNESS_DEMO_PATH)));
    // The note is the help_notes text set in the demo's main; the two must be changed together.
    EXPECT_TRUE(result.out.ends_with("\nDEMO_NOTE: the demo's own note, printed last\n"));
  }
  const std::string help = run_demo({.args = {"--help"}}).out;
  // The space after "--test" keeps "--test-threads" from satisfying that entry. The entries are
  // searched for independently, so their order in the help is not checked.
  for (const char* shown : {"--include-ignored",
                            "--ignored",
                            "--test ",
                            "--bench",
                            "--list",
                            "-h, --help",
                            "--logfile PATH",
                            "--no-capture",
                            "--test-threads N",
                            "--skip FILTER",
                            "-q, --quiet",
                            "--exact",
                            "--color auto|always|never",
                            "--format pretty|terse|json|junit",
                            "--show-output",
                            "-Z unstable-options",
                            "--shuffle",
                            "--shuffle-seed SEED",
                            "--fail-fast",
                            "--report-time",
                            "--ensure-time",
                            "ISSUES_TEST_THREADS",
                            "ISSUES_TEST_NOCAPTURE"}) {
    EXPECT_NE(std::string::npos, help.find(shown)) << shown;
  }
  // This spelling is accepted, as a row of kRuns shows, but not listed. The search cannot hit
  // "--no-capture", which has a further hyphen, or ISSUES_TEST_NOCAPTURE, which is in capitals.
  EXPECT_EQ(std::string::npos, help.find("--nocapture"));
}

// Writes to /dev/full fail with ENOSPC and writes to the closed pipe with EPIPE, and the message
// must carry the system's words for each. Running, listing and help share the same wording, "when
// listing tests", whichever of them was asked for.
TEST(Demo, UnwritableReportEndsTheRunBeforeAnyCase) {
  struct Row {
    StdoutTo stdout_to;
    std::vector<std::string> args;
    std::string err;
  };

  const Row kRows[] = {
      {StdoutTo::kFullDevice,
       {"--no-capture", "--exact", "print_then_pass"},
       "error: io error when listing tests: No space left on device\n"},
      {StdoutTo::kFullDevice,
       {"--list"},
       "error: io error when listing tests: No space left on device\n"},
      {StdoutTo::kFullDevice,
       {"--help"},
       "error: io error when listing tests: No space left on device\n"},
      {StdoutTo::kClosedPipe,
       {"--no-capture", "--exact", "print_then_pass"},
       "error: io error when listing tests: Broken pipe\n"},
      {StdoutTo::kClosedPipe, {"--list"}, "error: io error when listing tests: Broken pipe\n"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(describe(row.args, {}));
    const ChildResult result = run_demo({.args = row.args, .stdout_to = row.stdout_to});
    // A child killed by SIGPIPE (13) would give 128 + 13 = 141. The expected 101 on a closed pipe
    // shows that the program outlives the failed write and reports it itself.
    EXPECT_EQ(101, result.status);
    // An uncaptured case would have written to stderr, had it started.
    EXPECT_EQ(row.err, result.err);
  }
}

// Runs each command line with and without -Zunstable-options and expects the same result. The rows
// that run cases use one thread, because with more the case lines could come in a different order
// in the two runs. Skipping "slow" saves the wait of 2.5 seconds, twice.
TEST(Demo, ExperimentalModeAloneChangesNothing) {
  const std::vector<std::string> kArgs[] = {
      {"--test-threads=1", "--skip=slow"}, {"-q", "--test-threads=1", "check"}, {"--list"}};
  for (const std::vector<std::string>& args : kArgs) {
    std::vector<std::string> in_mode = {"-Zunstable-options"};
    in_mode.insert(in_mode.end(), args.begin(), args.end());
    SCOPED_TRACE(describe(in_mode, {}));
    const ChildResult stable = run_demo({.args = args});
    const ChildResult experimental = run_demo({.args = in_mode});
    EXPECT_EQ(stable.status, experimental.status);
    // Two runs seldom take equally long, so the durations are masked on both sides before
    // comparing.
    EXPECT_EQ(mask_duration(stable.out), mask_duration(experimental.out));
    EXPECT_EQ(stable.err, experimental.err);
  }
}

// None of the demo's cases is marked ignored, so --ignored leaves nothing to run. JSON then counts
// all seven as filtered out, where the console summary for the same selection, a row in kRuns,
// says 0. The difference is intended and both sides are pinned.
TEST(Demo, JsonCountsWhatIgnoredRemovedAsFilteredOut) {
  const ChildResult result =
      run_demo({.args = {"-Zunstable-options", "--format=json", "-q", "--ignored"}});
  EXPECT_EQ(0, result.status);
  const std::vector<std::string> lines = lines_of(result.out);
  // ASSERT, since the lines are indexed below; on failure the whole output is printed.
  ASSERT_EQ(2u, lines.size()) << result.out;
  EXPECT_EQ(R"({ "type": "suite", "event": "started", "test_count": 0 })", lines[0]);
  // Just the beginning is compared: exec_time varies from run to run, and mask_duration knows only
  // the console's "finished in" wording.
  EXPECT_TRUE(lines[1].starts_with(
      R"({ "type": "suite", "event": "ok", "passed": 0, "failed": 0, "ignored": 0, )"
      R"("measured": 0, "filtered_out": 7, "exec_time": )"))
      << lines[1];
}

// A listing under junit is plain text and keeps the empty line and the count, unlike the terse
// listing of the same two cases above.
TEST(Demo, JunitListingIsThePrettyListing) {
  const ChildResult junit =
      run_demo({.args = {"-Zunstable-options", "--list", "--format=junit", "throw"}});
  EXPECT_EQ(0, junit.status);
  EXPECT_EQ("throw_int: test\nthrow_runtime_error: test\n\n2 tests, 0 benchmarks\n", junit.out);
}

}  // namespace
}  // namespace harness_test
