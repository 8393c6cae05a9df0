/*
 * Turns the command line and a few environment variables into a checked Options. One table,
 * kOptions, holds each option's key, its parsing rule and what happens to it without the
 * experimental mode; the parser's rules, the lookups and the refusals are all drawn from it.
 * read_options parses first, stops early for help, then settles the experimental mode, and only
 * then reads the remaining values. Problems are thrown as FatalError where they are found, so the
 * order of the steps decides which one the user sees.
 */
#include "harness/options.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "harness/environment.h"
#include "harness/fatal_error.h"
#include "harness/number.h"
#include "harness/shuffle.h"
#include "harness/time_thresholds.h"

namespace harness {

namespace {

// For messages only; check_mode compares the value given to -Z with a text of its own.
constexpr std::string_view kExperimentalModeSwitch = "-Z unstable-options";

// Every option, by the key that the code asks for it with: one row of kOptions per
// key, in this order (checked below).
enum class OptionKey {
  kIncludeIgnored,
  kIgnored,
  kTest,
  kBench,
  kList,
  kHelp,
  kLogfile,
  kNoCapture,
  kNoCaptureOlderSpelling,
  kTestThreads,
  kSkip,
  kQuiet,
  kExact,
  kColor,
  kFormat,
  kShowOutput,
  kExperimentalMode,
  kReportTime,
  kEnsureTime,
  kShuffle,
  kShuffleSeed,
  kFailFast,
  kExcludeShouldPanic,
  kForceRunInProcess,
};

// What becomes of an option when the experimental mode is off.
enum class WithoutMode {
  // Taken with or without the mode. --format belongs here too, as only some of its values need the
  // mode; read_format refuses those.
  kAccepted,
  // Refused with a message that names the mode.
  kRefused,
  // Unknown: refused at its place among the arguments, as a misspelt option is.
  kUnknown,
};

// The key repeats what the row's position already says, so that the compiler can compare the two.
struct OptionRow {
  OptionKey key;
  OptionRule rule;
  WithoutMode without_mode = WithoutMode::kAccepted;
};

// In the order the usage text lists the options.
constexpr OptionRow kOptions[] = {
    {OptionKey::kIncludeIgnored,
     {.long_name = "include-ignored", .description = "Run ignored and not ignored tests"}},
    {OptionKey::kIgnored, {.long_name = "ignored", .description = "Run only ignored tests"}},
    {OptionKey::kTest,
     {.long_name = "test", .description = "Run tests and not benchmarks (the default)"}},
    {OptionKey::kBench, {.long_name = "bench", .description = "Run benchmarks instead of tests"}},
    {OptionKey::kList,
     {.long_name = "list", .description = "List all tests and benchmarks instead of running them"}},
    {OptionKey::kHelp,
     {.long_name = "help", .short_name = 'h', .description = "Display this message"}},
    {OptionKey::kLogfile,
     {.long_name = "logfile",
      .value_name = "PATH",
      .description = "Write logs to the specified file (deprecated: the file is\nnot written)"}},
    {OptionKey::kNoCapture,
     {.long_name = "no-capture",
      .description = "Don't capture what each test prints; let it reach the\nconsole directly"}},
    {OptionKey::kNoCaptureOlderSpelling, {.long_name = "nocapture", .listing = Listing::kHidden}},
    {OptionKey::kTestThreads,
     {.long_name = "test-threads",
      .value_name = "N",
      .description = "Number of tests run at the same time (at least 1)"}},
    {OptionKey::kSkip,
     {.long_name = "skip",
      .value_name = "FILTER",
      .repeatable = true,
      .description = "Skip tests whose names contain FILTER (may be given\nseveral times)"}},
    {OptionKey::kQuiet,
     {.long_name = "quiet",
      .short_name = 'q',
      .description =
          "Display one character per test instead of one line;\nsame as --format terse"}},
    {OptionKey::kExact,
     {.long_name = "exact", .description = "Filters and skip texts match whole test names only"}},
    {OptionKey::kColor,
     {.long_name = "color",
      .value_name = "auto|always|never",
      .description = "Colouring of the report:\n"
                     "auto   = colour when standard output is a terminal and\n"
                     "         tests run one at a time (default)\n"
                     "always = always colour\n"
                     "never  = never colour"}},
    {OptionKey::kFormat,
     {.long_name = "format",
      .value_name = "pretty|terse|json|junit",
      .description = "Form of the report:\n"
                     "pretty = one line per test (default)\n"
                     "terse  = one character per test\n"
                     "json, junit = experimental, see below"}},
    {OptionKey::kShowOutput,
     {.long_name = "show-output", .description = "Also show what passing tests printed"}},
    {OptionKey::kExperimentalMode,
     {.short_name = 'Z',
      .value_name = "unstable-options",
      .listing = Listing::kExperimental,
      .description = "Enable the experimental mode"}},
    {OptionKey::kReportTime,
     {.long_name = "report-time",
      .listing = Listing::kExperimental,
      .description = "Show how long each test took"},
     WithoutMode::kRefused},
    {OptionKey::kEnsureTime,
     {.long_name = "ensure-time",
      .listing = Listing::kExperimental,
      .description = "Fail tests that run past their time limit"},
     WithoutMode::kRefused},
    {OptionKey::kShuffle,
     {.long_name = "shuffle",
      .listing = Listing::kExperimental,
      .description = "Run tests in random order"},
     WithoutMode::kRefused},
    {OptionKey::kShuffleSeed,
     {.long_name = "shuffle-seed",
      .value_name = "SEED",
      .listing = Listing::kExperimental,
      .description = "Run tests in the random order that SEED gives"},
     WithoutMode::kRefused},
    {OptionKey::kFailFast,
     {.long_name = "fail-fast",
      .listing = Listing::kExperimental,
      .description = "Stop the run at the first failed test"},
     WithoutMode::kRefused},
    {OptionKey::kExcludeShouldPanic,
     {.long_name = "exclude-should-panic",
      .listing = Listing::kExperimental,
      .description = "Accepted; changes nothing (no test expects to fail)"},
     WithoutMode::kUnknown},
    {OptionKey::kForceRunInProcess,
     {.long_name = "force-run-in-process",
      .listing = Listing::kExperimental,
      .description = "Accepted; changes nothing (tests always run in process)"},
     WithoutMode::kUnknown},
};

// rule_of() finds a key's row by its position.
constexpr bool rows_follow_keys() {
  // A row that is moved, or a key put between others without a row of its own, shifts the
  // positions after it and stops the build. Without this check rule_of() would quietly return the
  // rule of a neighbouring option.
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    if (kOptions[i].key != static_cast<OptionKey>(i)) {
      return false;
    }
  }
  return true;
}

static_assert(rows_follow_keys(), "kOptions has one row per OptionKey, in the order of the keys");

// The reference points into the constant table and stays valid for the whole run.
const OptionRule& rule_of(OptionKey key) {
  return kOptions[static_cast<std::size_t>(key)].rule;
}

// The rules alone, as the parser and the usage text read them.
constexpr auto kRules = [] {
  // Keeps the order of kOptions, and so the order of the usage text. It is a constant with static
  // lifetime, which lets option_table() hand out a span over it.
  std::array<OptionRule, std::size(kOptions)> rules{};
  std::ranges::transform(kOptions, rules.begin(), &OptionRow::rule);
  return rules;
}();

// The command line as parsed, asked by key, so that a misspelt option does not compile.
class GivenOptions {
 public:
  explicit GivenOptions(ParsedCommandLine parsed) : parsed_(std::move(parsed)) {}

  // The name comes from the same row that gave the parser its rule, so renaming an option in the
  // table needs no change here.
  bool has(OptionKey key) const { return parsed_.has(rule_of(key).name()); }

  // Callers take nullptr to mean that the option was not given, and have to test for it unless
  // has() has already said yes.
  const std::string* value(OptionKey key) const { return parsed_.value(rule_of(key).name()); }

  const std::vector<std::string>& values(OptionKey key) const {
    return parsed_.values(rule_of(key).name());
  }

  const std::vector<std::string>& free() const { return parsed_.free(); }

 private:
  ParsedCommandLine parsed_;
};

// Without the mode, the command line reads as if the mode-only options did not exist,
// so that they are refused as unknown at their place among the arguments.
GivenOptions parse_arguments(std::span<const std::string> args) {
  // The first parse knows every option, because -Z may stand after the options that depend on it:
  // `--exclude-should-panic -Z unstable-options` is accepted. Whether the value of -Z is right
  // does not matter yet; check_mode looks at it later.
  GivenOptions given(parse_command_line(kRules, args));
  if (given.has(OptionKey::kExperimentalMode) ||
      std::ranges::none_of(kOptions, [&](const OptionRow& row) {
        return row.without_mode == WithoutMode::kUnknown && given.has(row.key);
      })) {
    return given;
  }
  // Reached only when a mode-only option was given without -Z. The arguments are parsed again with
  // those rows taken out, so the parser itself reports the option, in its usual words and in
  // argument order.
  std::vector<OptionRule> stable;
  for (const OptionRow& row : kOptions) {
    if (row.without_mode != WithoutMode::kUnknown) {
      stable.push_back(row.rule);
    }
  }
  return GivenOptions(parse_command_line(stable, args));
}

// Without the experimental mode each of its options is refused with a message that
// names the mode: --fail-fast first, then the others in table order, which decides the
// error of a command line that gives several. The mode-only options never get here
// (see parse_arguments).
void refuse_experimental(const GivenOptions& given) {
  const auto refuse_if_given = [&](OptionKey key) {
    if (given.has(key)) {
      // Names the option by its long name, so a row marked kRefused must have one.
      throw FatalError{
          fmt::format("the option `--{}` is only accepted with the experimental mode `{}`",
                      rule_of(key).long_name, kExperimentalModeSwitch)};
    }
  };
  // The loop below meets --fail-fast again, but by then it is known to be absent. For `--shuffle
  // --fail-fast` the error names --fail-fast, although --shuffle comes first both in the table and
  // on the command line.
  refuse_if_given(OptionKey::kFailFast);
  for (const OptionRow& row : kOptions) {
    if (row.without_mode == WithoutMode::kRefused) {
      refuse_if_given(row.key);
    }
  }
}

// To be called only when -Z was given, as the value is read without a test for nullptr.
void check_mode(const GivenOptions& given) {
  if (*given.value(OptionKey::kExperimentalMode) != "unstable-options") {
    throw FatalError{"Unrecognized option to `Z`"};
  }
}

// Seeds take the whole range of 64 bits, which parse_number reads.
static_assert(sizeof(std::size_t) == sizeof(std::uint64_t));

// An empty result means that the option was not given, which leaves the seed to the variable or
// the clock. Text that is not a number is an error and never falls back to them.
std::optional<std::uint64_t> read_seed_option(const GivenOptions& given) {
  const std::string* text = given.value(OptionKey::kShuffleSeed);
  if (text == nullptr) {
    return std::nullopt;
  }
  const ParsedNumber number = parse_number(*text);
  if (!number.value) {
    throw FatalError{
        fmt::format("argument for --shuffle-seed must be a number (error: {})", number.error)};
  }
  // 0 is a seed like any other: the result then holds 0 and is not empty.
  return *number.value;
}

// A variable that is set but empty differs from an unset one: parse_number refuses the empty text,
// so the run ends with an error. The upper limit in the message is the largest 64-bit number, 2^64
// - 1.
std::optional<std::uint64_t> read_seed_variable(const char* value) {
  if (value == nullptr) {
    return std::nullopt;
  }
  const ParsedNumber number = parse_number(value);
  if (!number.value) {
    throw FatalError{fmt::format("{} is `{}`, should be a number from 0 to 18446744073709551615",
                                 kShuffleSeedVariable, value)};
  }
  return *number.value;
}

// In the order the checks are made: --fail-fast, the time options and their
// variables, then the shuffle options and their variables. An option beats its
// variable, and a variable is read only when its option leaves it a say.
ExperimentalOptions read_experimental(const GivenOptions& given,
                                      const EnvironmentLookup& environment,
                                      const std::function<std::uint64_t()>& now) {
  ExperimentalOptions options;
  options.fail_fast = given.has(OptionKey::kFailFast);
  options.ensure_time = given.has(OptionKey::kEnsureTime);
  // --ensure-time brings the report of times with it, and through that the reading of the
  // thresholds below.
  options.report_time = options.ensure_time || given.has(OptionKey::kReportTime);
  if (options.report_time) {
    options.thresholds = read_thresholds(kTimeIntegrationVariable,
                                         environment(kTimeIntegrationVariable), TimeThresholds{});
    // The result is not kept; the call is there for its check, so that a bad value in this
    // variable is refused as well.
    read_thresholds(kTimeUnitVariable, environment(kTimeUnitVariable),
                    {std::chrono::milliseconds(50), std::chrono::milliseconds(100)});
  }
  options.shuffle_seed = read_seed_option(given);
  // With --shuffle-seed given, the variable is not even looked up, so a bad value in it does no
  // harm.
  if (!options.shuffle_seed) {
    options.shuffle_seed = read_seed_variable(environment(kShuffleSeedVariable));
  }
  // A seed from either source is enough to shuffle the run, without --shuffle. Only when there is
  // none does the question arise whether to shuffle at all.
  if (!options.shuffle_seed) {
    const char* shuffle = environment(kShuffleVariable);
    // For the variable, only the exact text "0" means no; "1", "00" and an empty value all turn
    // shuffling on. A "0" does not cancel --shuffle on the command line.
    if (given.has(OptionKey::kShuffle) ||
        (shuffle != nullptr && std::string_view(shuffle) != "0")) {
      // The only call of `now`, so the clock is left alone unless it has to supply the seed.
      options.shuffle_seed = now();
    }
  }
  return options;
}

// Empty when the option was not given, so that the caller can tell this from a number the user
// chose.
std::optional<std::size_t> read_test_threads(const GivenOptions& given) {
  const std::string* text = given.value(OptionKey::kTestThreads);
  if (text == nullptr) {
    return std::nullopt;
  }
  // "+4" gives 4, while "-1" fails at its sign as an invalid digit.
  const ParsedNumber number = parse_number(*text);
  if (!number.value) {
    throw FatalError{
        fmt::format("argument for --test-threads must be a number > 0 (error: {})", number.error)};
  }
  // 0 is a valid number to parse_number, so it needs a check of its own; callers can rely on at
  // least 1.
  if (*number.value == 0) {
    throw FatalError{"argument for --test-threads must not be 0"};
  }
  return number.value;
}

// The words must match exactly: "Always" is refused, and the message quotes it.
ColorChoice read_color(const GivenOptions& given) {
  const std::string* text = given.value(OptionKey::kColor);
  if (text == nullptr || *text == "auto") {
    return ColorChoice::kAuto;
  }
  if (*text == "always") {
    return ColorChoice::kAlways;
  }
  if (*text == "never") {
    return ColorChoice::kNever;
  }
  throw FatalError{
      fmt::format("argument for --color must be auto, always, or never (was {})", *text)};
}

// An explicit --format wins over -q.
ReportFormat read_format(const GivenOptions& given, bool experimental) {
  // -q is looked at only when --format is absent, so `-q --format pretty` gives the pretty report.
  const std::string* text = given.value(OptionKey::kFormat);
  if (text == nullptr) {
    return given.has(OptionKey::kQuiet) ? ReportFormat::kTerse : ReportFormat::kPretty;
  }
  if (*text == "pretty") {
    return ReportFormat::kPretty;
  }
  if (*text == "terse") {
    return ReportFormat::kTerse;
  }
  // Without the mode, json and junit fall through both tests to the one below, which can then say
  // that the mode is what they lack.
  if (experimental && *text == "json") {
    return ReportFormat::kJson;
  }
  if (experimental && *text == "junit") {
    return ReportFormat::kJunit;
  }
  // Reached only without the mode. It has to stand before the last throw, which would call these
  // two formats unknown while listing them as valid.
  if (*text == "json" || *text == "junit") {
    throw FatalError{fmt::format("the format `{}` is only accepted with the experimental mode `{}`",
                                 *text, kExperimentalModeSwitch)};
  }
  throw FatalError{
      fmt::format("argument for --format must be pretty, terse, json or junit (was {})", *text)};
}

}  // namespace

std::span<const OptionRule> option_table() {
  return kRules;
}

// The environment and the clock come in as functions, so a caller can supply fixed ones, and they
// are asked only when a value is needed.
Options read_options(std::span<const std::string> args, const EnvironmentLookup& environment,
                     const std::function<std::uint64_t()>& now) {
  const GivenOptions given = parse_arguments(args);
  Options options;
  // Comes after the parse, so an unknown option is still an error next to --help, but before the
  // checks of values: `--help --test-threads 0` shows the help.
  if (given.has(OptionKey::kHelp)) {
    options.help = true;
    return options;
  }
  options.experimental = given.has(OptionKey::kExperimentalMode);
  if (options.experimental) {
    check_mode(given);
    // Has to follow check_mode: with a wrong value after -Z, that is the error reported, before
    // any variable is read.
    options.experimental_options = read_experimental(given, environment, now);
  } else {
    refuse_experimental(given);
  }
  // --include-ignored is looked at only here and sets no field; beside the refusal of this pair it
  // has no effect on the result.
  if (given.has(OptionKey::kIgnored) && given.has(OptionKey::kIncludeIgnored)) {
    throw FatalError{"the options --include-ignored and --ignored are mutually exclusive"};
  }
  // These three can throw, in this order: with both `--color blue` and `--test-threads 0`, the
  // message is about the threads.
  options.test_threads = read_test_threads(given);
  options.color = read_color(given);
  options.format = read_format(given, options.experimental);

  options.list = given.has(OptionKey::kList);
  // Arguments that belong to no option become the name filters.
  options.selection.filters = given.free();
  options.selection.skip = given.values(OptionKey::kSkip);
  options.selection.exact = given.has(OptionKey::kExact);
  options.selection.only_ignored = given.has(OptionKey::kIgnored);
  // Alone, --bench gives false; with --test beside it the cases run again. --test by itself
  // changes nothing, as true is what comes out without either.
  options.run_cases = !given.has(OptionKey::kBench) || given.has(OptionKey::kTest);
  options.no_capture =
      given.has(OptionKey::kNoCapture) || given.has(OptionKey::kNoCaptureOlderSpelling);
  options.show_output = given.has(OptionKey::kShowOutput);
  // Notes only that the option was there; its path is dropped here.
  options.logfile = given.has(OptionKey::kLogfile);
  return options;
}

// Hands over the two functions without calling them, so a plain run reads neither the variables
// nor the clock here.
Options read_options(std::span<const std::string> args) {
  return read_options(args, environment_value, seed_from_clock);
}

}  // namespace harness
