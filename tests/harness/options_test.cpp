/*
 * Checks how command-line arguments become an Options value or a FatalError, and which problem is
 * reported when there are several. error_of turns the exception into its message for the error
 * table. experimental_of passes read_options a lookup backed by a map and a fixed clock, so that
 * seeds and time thresholds do not depend on the machine running the tests.
 */
#include "harness/options.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "harness/fatal_error.h"

namespace harness {
namespace {

// An empty string means the arguments were accepted, so a row that expects a message fails then as
// well. An exception of another type is not caught and fails the test.
std::string error_of(const std::vector<std::string>& args) {
  try {
    read_options(args);
    return "";
  } catch (const FatalError& error) {
    return error.message;
  }
}

struct ErrorRow {
  std::vector<std::string> args;
  std::string message;
};

// The common tail of the messages for options and formats used without the mode; a row puts the
// name in front of it.
const std::string kNeedsMode = "is only accepted with the experimental mode `-Z unstable-options`";

// Rows with several faults fix which one wins. The whole line is read before repeats are reported:
// `--exact --exact --frobnicate` names the unknown option. Among the value checks the mode comes
// before the ignored pair, that pair before the thread count, then the colour, then the format.
// The order on the command line does not matter: `--shuffle --report-time --fail-fast` names
// `--fail-fast`.
const ErrorRow kErrors[] = {
    {{"--frobnicate"}, "Unrecognized option: 'frobnicate'"},
    {{"--nocapture=1"}, "Option 'nocapture' does not take an argument"},
    {{"--logfile"}, "Argument to option 'logfile' missing"},
    {{"--skip"}, "Argument to option 'skip' missing"},
    {{"--color"}, "Argument to option 'color' missing"},
    {{"-q", "--quiet"}, "Option 'quiet' given more than once"},
    {{"--help", "-h"}, "Option 'help' given more than once"},
    {{"--test-threads", "1", "--test-threads", "2"}, "Option 'test-threads' given more than once"},
    {{"--exact", "--exact", "--frobnicate"}, "Unrecognized option: 'frobnicate'"},
    {{"--help", "--list=1"}, "Option 'list' does not take an argument"},
    {{"--help", "--help"}, "Option 'help' given more than once"},
    // The value checks, in their order.
    {{"--report-time"}, "the option `--report-time` " + kNeedsMode},
    {{"--ensure-time"}, "the option `--ensure-time` " + kNeedsMode},
    {{"--shuffle-seed", "7"}, "the option `--shuffle-seed` " + kNeedsMode},
    {{"--fail-fast"}, "the option `--fail-fast` " + kNeedsMode},
    {{"--format=junit"}, "the format `junit` " + kNeedsMode},
    {{"--shuffle", "--report-time", "--fail-fast"}, "the option `--fail-fast` " + kNeedsMode},
    {{"--force-run-in-process"}, "Unrecognized option: 'force-run-in-process'"},
    {{"-Z", "other", "--shuffle-seed=x"}, "Unrecognized option to `Z`"},
    {{"-Zunstable-options", "--shuffle-seed=x", "--test-threads=0"},
     "argument for --shuffle-seed must be a number (error: invalid digit found in string)"},
    {{"-Zunstable-options", "--format=junit", "--color=red"},
     "argument for --color must be auto, always, or never (was red)"},
    {{"--include-ignored", "--ignored", "--shuffle"}, "the option `--shuffle` " + kNeedsMode},
    {{"--test-threads", "0", "--include-ignored", "--ignored"},
     "the options --include-ignored and --ignored are mutually exclusive"},
    {{"--color", "red", "--test-threads", "0"}, "argument for --test-threads must not be 0"},
    {{"--format", "xml", "--color", "red"},
     "argument for --color must be auto, always, or never (was red)"},
    {{"--format", "xml"}, "argument for --format must be pretty, terse, json or junit (was xml)"},
    {{"--format", "Pretty"},
     "argument for --format must be pretty, terse, json or junit (was Pretty)"},
    {{"--color", ""}, "argument for --color must be auto, always, or never (was )"},
    {{"--test-threads", ""},
     "argument for --test-threads must be a number > 0 (error: cannot parse integer from empty "
     "string)"},
    {{"--test-threads", "-1"},
     "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
    {{"--test-threads", "1.5"},
     "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
    {{"--test-threads", "18446744073709551616"},
     "argument for --test-threads must be a number > 0 (error: number too large to fit in target "
     "type)"},
    {{"--test-threads=+0"}, "argument for --test-threads must not be 0"},
};

TEST(Options, FirstProblemWinsInTheDocumentedOrder) {
  // The joined arguments label each failure, as the table has no names for its rows.
  for (const ErrorRow& row : kErrors) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(row.args, " ")));
    EXPECT_EQ(row.message, error_of(row.args));
  }
}

TEST(Options, HelpSkipsTheValueChecks) {
  // Without `-h` these arguments would be refused for the zero thread count, for `--shuffle`
  // outside the mode and for the colour. Help spares only the value checks: the error table shows
  // that `--help --list=1` is still refused.
  const std::vector<std::string> args{"--test-threads", "0", "--shuffle", "--color=red", "-h"};
  EXPECT_TRUE(read_options(args).help);
}

TEST(Options, ReadsEveryContractOption) {
  // Filters are placed before, between and after options, and values are given both as a separate
  // argument and after `=`, to show that neither position nor spelling matters.
  const std::vector<std::string> args{"b",
                                      "--exact",
                                      "--skip",
                                      "x",
                                      "--skip=y",
                                      "a",
                                      "--no-capture",
                                      "--list",
                                      "--test-threads=4",
                                      "--color",
                                      "never",
                                      "--show-output",
                                      "--logfile",
                                      "run.log",
                                      "--include-ignored"};
  const Options options = read_options(args);
  EXPECT_FALSE(options.help);
  EXPECT_TRUE(options.list);
  // Filters and skips keep the order of the command line; `b` stays ahead of `a`.
  EXPECT_EQ((std::vector<std::string>{"b", "a"}), options.selection.filters);
  EXPECT_EQ((std::vector<std::string>{"x", "y"}), options.selection.skip);
  EXPECT_TRUE(options.selection.exact);
  // `--include-ignored` adds the ignored cases to the others, so it must not set the flag that
  // selects them alone.
  EXPECT_FALSE(options.selection.only_ignored);
  EXPECT_TRUE(options.no_capture);
  EXPECT_TRUE(options.show_output);
  EXPECT_EQ(4u, options.test_threads);
  EXPECT_EQ(ColorChoice::kNever, options.color);
  EXPECT_EQ(ReportFormat::kPretty, options.format);
  EXPECT_TRUE(options.logfile);
  EXPECT_TRUE(options.run_cases);
}

TEST(Options, DefaultsWithoutArguments) {
  const Options options = read_options({});
  EXPECT_FALSE(options.list);
  EXPECT_TRUE(options.selection.filters.empty());
  EXPECT_FALSE(options.no_capture);
  // Left empty rather than filled with a number, so that a later step can tell "not given" from a
  // chosen count and turn to the variable or the machine.
  EXPECT_EQ(std::nullopt, options.test_threads);
  EXPECT_EQ(ColorChoice::kAuto, options.color);
  EXPECT_EQ(ReportFormat::kPretty, options.format);
  EXPECT_TRUE(options.run_cases);
  EXPECT_FALSE(options.logfile);
}

TEST(Options, ExplicitFormatWinsOverQuiet) {
  struct Row {
    std::vector<std::string> args;
    ReportFormat format;
  };

  // `-q` chooses the terse format only where no `--format` is given. The last two rows swap the
  // order to show that the later argument does not win.
  const Row kRows[] = {
      {{"-q"}, ReportFormat::kTerse},
      {{"--quiet"}, ReportFormat::kTerse},
      {{"--format", "terse"}, ReportFormat::kTerse},
      {{"-q", "--format", "pretty"}, ReportFormat::kPretty},
      {{"--format=pretty", "-q"}, ReportFormat::kPretty},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(row.args, " ")));
    EXPECT_EQ(row.format, read_options(row.args).format);
  }
}

TEST(Options, BenchAloneReportsCasesAsIgnored) {
  EXPECT_FALSE(read_options(std::vector<std::string>{"--bench"}).run_cases);
  // `--test` overrides `--bench`, so giving both runs the cases.
  EXPECT_TRUE(read_options(std::vector<std::string>{"--bench", "--test"}).run_cases);
  EXPECT_TRUE(read_options(std::vector<std::string>{"--test"}).run_cases);
}

TEST(Options, OlderNoCaptureSpellingIsHiddenButAccepted) {
  EXPECT_TRUE(read_options(std::vector<std::string>{"--nocapture"}).no_capture);
  // The two spellings count as separate options, so using both is not reported as a repeat, unlike
  // `-q --quiet`.
  EXPECT_TRUE(read_options(std::vector<std::string>{"--nocapture", "--no-capture"}).no_capture);
  for (const OptionRule& rule : option_table()) {
    SCOPED_TRACE(rule.name());
    // Both comparisons of booleans hold in either direction: `nocapture` is the one hidden option,
    // and the hidden one alone has no description. A new option that is hidden, or listed without
    // a description, fails here.
    EXPECT_EQ(rule.long_name == "nocapture", rule.listing == Listing::kHidden);
    EXPECT_EQ(rule.listing == Listing::kHidden, rule.description.empty());
  }
}

// The experimental mode against a given environment and a clock that reads 42.
ExperimentalOptions experimental_of(const std::vector<std::string>& args,
                                    const std::map<std::string, std::string>& env) {
  // Returns null for an absent name, which keeps an unset variable apart from an empty one. The
  // pointer refers to a string inside `env`, so it is valid only while that map lives and is
  // unchanged, which covers the call below.
  const auto lookup = [&](std::string_view name) -> const char* {
    const auto found = env.find(std::string(name));
    return found == env.end() ? nullptr : found->second.c_str();
  };
  const Options options = read_options(args, lookup, [] { return std::uint64_t{42}; });
  // Callers must pass `-Z unstable-options` among the arguments; without it this expectation
  // fails.
  EXPECT_TRUE(options.experimental);
  return options.experimental_options;
}

TEST(Options, ShuffleSeedFromOptionThenVariableThenClock) {
  struct Row {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::optional<std::uint64_t> seed;
  };

  // A seed from either source turns shuffling on by itself, so the variable set to 9 gives 9
  // without `--shuffle`. ISSUES_TEST_SHUFFLE set to 0 does not cancel the option, and the clock's
  // 42 is used only when no seed is given. With `--shuffle-seed=7` the variable is not parsed, so
  // its `x` raises no error. Seed 0 is a real seed, distinct from no seed.
  const Row kRows[] = {
      {{"-Zunstable-options"}, {}, std::nullopt},
      {{"-Zunstable-options", "--shuffle"}, {}, 42},
      {{"-Zunstable-options"}, {{"ISSUES_TEST_SHUFFLE", "1"}}, 42},
      {{"-Zunstable-options"}, {{"ISSUES_TEST_SHUFFLE", "0"}}, std::nullopt},
      {{"-Zunstable-options", "--shuffle"}, {{"ISSUES_TEST_SHUFFLE", "0"}}, 42},
      {{"-Zunstable-options"}, {{"ISSUES_TEST_SHUFFLE_SEED", "9"}}, 9},
      {{"-Zunstable-options", "--shuffle"}, {{"ISSUES_TEST_SHUFFLE_SEED", "9"}}, 9},
      {{"-Zunstable-options", "--shuffle-seed=7"}, {{"ISSUES_TEST_SHUFFLE_SEED", "9"}}, 7},
      {{"-Zunstable-options", "--shuffle-seed=7"}, {{"ISSUES_TEST_SHUFFLE_SEED", "x"}}, 7},
      {{"-Zunstable-options", "--shuffle-seed", "18446744073709551615"}, {}, 18446744073709551615u},
      {{"-Z", "unstable-options", "--shuffle-seed", "0"}, {}, 0},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(row.args, " ")));
    EXPECT_EQ(row.seed, experimental_of(row.args, row.env).shuffle_seed);
  }
}

TEST(Options, TimeThresholdsAreReadOnlyWhenTimesMatter) {
  using std::chrono::milliseconds;
  // Both variables are set to different pairs, so the 10 and 20 expected below show that the
  // integration one is used and the unit one is not.
  const std::map<std::string, std::string> env = {{"ISSUES_TEST_TIME_INTEGRATION", "10,20"},
                                                  {"ISSUES_TEST_TIME_UNIT", "1,2"}};
  const ExperimentalOptions reported =
      experimental_of({"-Zunstable-options", "--report-time"}, env);
  EXPECT_TRUE(reported.report_time);
  EXPECT_FALSE(reported.ensure_time);
  EXPECT_EQ(milliseconds(10), reported.thresholds.warn);
  EXPECT_EQ(milliseconds(20), reported.thresholds.critical);

  // `--ensure-time` switches on report_time too. Zero is accepted as a limit and does not mean
  // that the limit is absent.
  const ExperimentalOptions ensured = experimental_of({"-Zunstable-options", "--ensure-time"},
                                                      {{"ISSUES_TEST_TIME_INTEGRATION", "0,0"}});
  EXPECT_TRUE(ensured.report_time);
  EXPECT_TRUE(ensured.ensure_time);
  EXPECT_EQ(milliseconds(0), ensured.thresholds.critical);

  // `x` is no valid pair of times, but neither time option is given, so it is not read and the
  // defaults of 500 ms and 1000 ms stay.
  const ExperimentalOptions defaults = experimental_of({"-Zunstable-options", "--fail-fast"},
                                                       {{"ISSUES_TEST_TIME_INTEGRATION", "x"}});
  EXPECT_TRUE(defaults.fail_fast);
  EXPECT_FALSE(defaults.report_time);
  EXPECT_EQ(milliseconds(500), defaults.thresholds.warn);
  EXPECT_EQ(milliseconds(1000), defaults.thresholds.critical);
}

TEST(Options, ExperimentalFormatsNeedTheMode) {
  // `-q` is added to show that an explicit format also wins when it is an experimental one.
  const std::vector<std::string> json{"-Zunstable-options", "--format", "json", "-q"};
  EXPECT_EQ(ReportFormat::kJson, read_options(json).format);
  const std::vector<std::string> junit{"-Zunstable-options", "--format=junit"};
  EXPECT_EQ(ReportFormat::kJunit, read_options(junit).format);
  // Turning the mode on does not change the format by itself; `-q` still means terse.
  const std::vector<std::string> plain{"-Zunstable-options", "-q"};
  EXPECT_EQ(ReportFormat::kTerse, read_options(plain).format);
  EXPECT_FALSE(read_options({}).experimental);
}

}  // namespace
}  // namespace harness
