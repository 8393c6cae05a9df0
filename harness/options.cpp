#include "harness/options.h"

#include <string_view>

#include <fmt/format.h>

#include "harness/fatal_error.h"
#include "harness/number.h"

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
};

// The experimental mode does not exist in this runner, so each of its options is
// refused with a message that names the mode.
void refuse_experimental(const ParsedCommandLine& parsed) {
  if (const std::string* mode = parsed.value("Z")) {
    throw FatalError{
        fmt::format("the experimental mode `-Z {}` is not available in this harness", *mode)};
  }
  for (const OptionRule& rule : kOptions) {
    if (rule.listing == Listing::kExperimental && !rule.long_name.empty() &&
        parsed.has(rule.name())) {
      throw FatalError{fmt::format(
          "the option `--{}` is only accepted with the experimental mode `{}`, which this harness "
          "does not provide",
          rule.long_name, kExperimentalMode)};
    }
  }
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
ReportFormat read_format(const ParsedCommandLine& parsed) {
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
  if (*text == "json" || *text == "junit") {
    throw FatalError{fmt::format(
        "the format `{}` is only accepted with the experimental mode `{}`, which this harness "
        "does not provide",
        *text, kExperimentalMode)};
  }
  throw FatalError{
      fmt::format("argument for --format must be pretty, terse, json or junit (was {})", *text)};
}

}  // namespace

std::span<const OptionRule> option_table() {
  return kOptions;
}

Options read_options(std::span<const std::string> args) {
  const ParsedCommandLine parsed = parse_command_line(kOptions, args);
  Options options;
  if (parsed.has("help")) {
    options.help = true;
    return options;
  }
  refuse_experimental(parsed);
  if (parsed.has("ignored") && parsed.has("include-ignored")) {
    throw FatalError{"the options --include-ignored and --ignored are mutually exclusive"};
  }
  options.test_threads = read_test_threads(parsed);
  options.color = read_color(parsed);
  options.format = read_format(parsed);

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

}  // namespace harness
