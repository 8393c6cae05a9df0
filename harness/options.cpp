#include "harness/options.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "harness/environment.h"
#include "harness/fatal_error.h"
#include "harness/number.h"
#include "harness/shuffle.h"
#include "harness/time_thresholds.h"

namespace harness {

namespace {

constexpr std::string_view kExperimentalMode = "-Z unstable-options";

constexpr OptionRule kOptions[] = {
    {.long_name = "include-ignored", .description = "Run ignored and not ignored tests"},
    {.long_name = "ignored", .description = "Run only ignored tests"},
    {.long_name = "test", .description = "Run tests and not benchmarks (the default)"},
    {.long_name = "bench", .description = "Run benchmarks instead of tests"},
    {.long_name = "list", .description = "List all tests and benchmarks instead of running them"},
    {.long_name = "help", .short_name = 'h', .description = "Display this message"},
    {.long_name = "logfile",
     .value_name = "PATH",
     .description = "Write logs to the specified file (deprecated: the file is\nnot written)"},
    {.long_name = "no-capture",
     .description = "Don't capture what each test prints; let it reach the\nconsole directly"},
    {.long_name = "nocapture", .listing = Listing::kHidden},
    {.long_name = "test-threads",
     .value_name = "N",
     .description = "Number of tests run at the same time (at least 1)"},
    {.long_name = "skip",
     .value_name = "FILTER",
     .repeatable = true,
     .description = "Skip tests whose names contain FILTER (may be given\nseveral times)"},
    {.long_name = "quiet",
     .short_name = 'q',
     .description = "Display one character per test instead of one line;\nsame as --format terse"},
    {.long_name = "exact", .description = "Filters and skip texts match whole test names only"},
    {.long_name = "color",
     .value_name = "auto|always|never",
     .description = "Colouring of the report:\n"
                    "auto   = colour when standard output is a terminal and\n"
                    "         tests run one at a time (default)\n"
                    "always = always colour\n"
                    "never  = never colour"},
    {.long_name = "format",
     .value_name = "pretty|terse|json|junit",
     .description = "Form of the report:\n"
                    "pretty = one line per test (default)\n"
                    "terse  = one character per test\n"
                    "json, junit = experimental, see below"},
    {.long_name = "show-output", .description = "Also show what passing tests printed"},
    {.short_name = 'Z',
     .value_name = "unstable-options",
     .listing = Listing::kExperimental,
     .description = "Enable the experimental mode"},
    {.long_name = "report-time",
     .listing = Listing::kExperimental,
     .description = "Show how long each test took"},
    {.long_name = "ensure-time",
     .listing = Listing::kExperimental,
     .description = "Fail tests that run past their time limit"},
    {.long_name = "shuffle",
     .listing = Listing::kExperimental,
     .description = "Run tests in random order"},
    {.long_name = "shuffle-seed",
     .value_name = "SEED",
     .listing = Listing::kExperimental,
     .description = "Run tests in the random order that SEED gives"},
    {.long_name = "fail-fast",
     .listing = Listing::kExperimental,
     .description = "Stop the run at the first failed test"},
    {.long_name = "exclude-should-panic",
     .listing = Listing::kExperimental,
     .description = "Accepted; changes nothing (no test expects to fail)"},
    {.long_name = "force-run-in-process",
     .listing = Listing::kExperimental,
     .description = "Accepted; changes nothing (tests always run in process)"},
};

// Options that the experimental mode accepts and that are unknown without it.
constexpr std::string_view kModeOnlyOptions[] = {"exclude-should-panic", "force-run-in-process"};

bool mode_only(const OptionRule& rule) {
  return std::ranges::find(kModeOnlyOptions, rule.long_name) != std::end(kModeOnlyOptions);
}

// Without the mode, the command line reads as if the mode-only options did not exist,
// so that they are refused as unknown at their place among the arguments.
ParsedCommandLine parse_arguments(std::span<const std::string> args) {
  ParsedCommandLine parsed = parse_command_line(kOptions, args);
  if (parsed.has("Z") || !std::ranges::any_of(kOptions, [&](const OptionRule& rule) {
        return mode_only(rule) && parsed.has(rule.name());
      })) {
    return parsed;
  }
  std::vector<OptionRule> stable;
  std::ranges::copy_if(kOptions, std::back_inserter(stable),
                       [](const OptionRule& rule) { return !mode_only(rule); });
  return parse_command_line(stable, args);
}

// Without the experimental mode each of its options is refused with a message that
// names the mode, in the order the mode checks them. The mode-only options never get
// here (see parse_arguments).
void refuse_experimental(const ParsedCommandLine& parsed) {
  constexpr std::string_view kInCheckOrder[] = {"fail-fast", "report-time", "ensure-time",
                                                "shuffle", "shuffle-seed"};
  for (const std::string_view name : kInCheckOrder) {
    if (parsed.has(name)) {
      throw FatalError{
          fmt::format("the option `--{}` is only accepted with the experimental mode `{}`", name,
                      kExperimentalMode)};
    }
  }
}

void check_mode(const ParsedCommandLine& parsed) {
  if (*parsed.value("Z") != "unstable-options") {
    throw FatalError{"Unrecognized option to `Z`"};
  }
}

// Seeds take the whole range of 64 bits, which parse_number reads.
static_assert(sizeof(std::size_t) == sizeof(std::uint64_t));

std::optional<std::uint64_t> read_seed_option(const ParsedCommandLine& parsed) {
  const std::string* text = parsed.value("shuffle-seed");
  if (text == nullptr) {
    return std::nullopt;
  }
  const ParsedNumber number = parse_number(*text);
  if (!number.value) {
    throw FatalError{
        fmt::format("argument for --shuffle-seed must be a number (error: {})", number.error)};
  }
  return *number.value;
}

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
ExperimentalOptions read_experimental(const ParsedCommandLine& parsed,
                                      const EnvironmentLookup& environment,
                                      const std::function<std::uint64_t()>& now) {
  ExperimentalOptions options;
  options.fail_fast = parsed.has("fail-fast");
  options.ensure_time = parsed.has("ensure-time");
  options.report_time = options.ensure_time || parsed.has("report-time");
  if (options.report_time) {
    options.thresholds = read_thresholds(kTimeIntegrationVariable,
                                         environment(kTimeIntegrationVariable), TimeThresholds{});
    read_thresholds(kTimeUnitVariable, environment(kTimeUnitVariable),
                    {std::chrono::milliseconds(50), std::chrono::milliseconds(100)});
  }
  options.shuffle_seed = read_seed_option(parsed);
  if (!options.shuffle_seed) {
    options.shuffle_seed = read_seed_variable(environment(kShuffleSeedVariable));
  }
  if (!options.shuffle_seed) {
    const char* shuffle = environment(kShuffleVariable);
    if (parsed.has("shuffle") || (shuffle != nullptr && std::string_view(shuffle) != "0")) {
      options.shuffle_seed = now();
    }
  }
  return options;
}

std::optional<std::size_t> read_test_threads(const ParsedCommandLine& parsed) {
  const std::string* text = parsed.value("test-threads");
  if (text == nullptr) {
    return std::nullopt;
  }
  const ParsedNumber number = parse_number(*text);
  if (!number.value) {
    throw FatalError{
        fmt::format("argument for --test-threads must be a number > 0 (error: {})", number.error)};
  }
  if (*number.value == 0) {
    throw FatalError{"argument for --test-threads must not be 0"};
  }
  return number.value;
}

ColorChoice read_color(const ParsedCommandLine& parsed) {
  const std::string* text = parsed.value("color");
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
ReportFormat read_format(const ParsedCommandLine& parsed, bool experimental) {
  const std::string* text = parsed.value("format");
  if (text == nullptr) {
    return parsed.has("quiet") ? ReportFormat::kTerse : ReportFormat::kPretty;
  }
  if (*text == "pretty") {
    return ReportFormat::kPretty;
  }
  if (*text == "terse") {
    return ReportFormat::kTerse;
  }
  if (experimental && *text == "json") {
    return ReportFormat::kJson;
  }
  if (experimental && *text == "junit") {
    return ReportFormat::kJunit;
  }
  if (*text == "json" || *text == "junit") {
    throw FatalError{fmt::format("the format `{}` is only accepted with the experimental mode `{}`",
                                 *text, kExperimentalMode)};
  }
  throw FatalError{
      fmt::format("argument for --format must be pretty, terse, json or junit (was {})", *text)};
}

}  // namespace

std::span<const OptionRule> option_table() {
  return kOptions;
}

Options read_options(std::span<const std::string> args, const EnvironmentLookup& environment,
                     const std::function<std::uint64_t()>& now) {
  const ParsedCommandLine parsed = parse_arguments(args);
  Options options;
  if (parsed.has("help")) {
    options.help = true;
    return options;
  }
  options.experimental = parsed.has("Z");
  if (options.experimental) {
    check_mode(parsed);
    options.experimental_options = read_experimental(parsed, environment, now);
  } else {
    refuse_experimental(parsed);
  }
  if (parsed.has("ignored") && parsed.has("include-ignored")) {
    throw FatalError{"the options --include-ignored and --ignored are mutually exclusive"};
  }
  options.test_threads = read_test_threads(parsed);
  options.color = read_color(parsed);
  options.format = read_format(parsed, options.experimental);

  options.list = parsed.has("list");
  options.selection.filters = parsed.free();
  options.selection.skip = parsed.values("skip");
  options.selection.exact = parsed.has("exact");
  options.selection.only_ignored = parsed.has("ignored");
  options.run_cases = !parsed.has("bench") || parsed.has("test");
  options.no_capture = parsed.has("no-capture") || parsed.has("nocapture");
  options.show_output = parsed.has("show-output");
  options.logfile = parsed.has("logfile");
  return options;
}

Options read_options(std::span<const std::string> args) {
  return read_options(args, environment_value, seed_from_clock);
}

}  // namespace harness
