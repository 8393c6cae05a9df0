#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "harness/command_line.h"
#include "harness/select.h"
#include "harness/time_thresholds.h"

namespace harness {

enum class ColorChoice { kAuto, kAlways, kNever };

enum class ReportFormat {
  // One line per case.
  kPretty,
  // One character per case.
  kTerse,
  // One JSON event per line (experimental mode).
  kJson,
  // One JUnit XML document (experimental mode).
  kJunit,
};

// What the experimental mode (-Z unstable-options) adds to a run.
struct ExperimentalOptions {
  // --report-time (or --ensure-time): show each case's time.
  bool report_time = false;
  // --ensure-time: a passing case that took the critical time or longer fails.
  bool ensure_time = false;
  // Read only with --report-time or --ensure-time.
  TimeThresholds thresholds = {};
  // Set when the run is shuffled: --shuffle-seed, ISSUES_TEST_SHUFFLE_SEED, or the
  // clock with --shuffle or ISSUES_TEST_SHUFFLE.
  std::optional<std::uint64_t> shuffle_seed;
  // --fail-fast: no case starts after the first failure.
  bool fail_fast = false;
};

// The command line, read and checked.
struct Options {
  // -h, --help: print the usage text and do nothing else. When set, no other field
  // has been read.
  bool help = false;
  // --list: list the selected cases instead of running them.
  bool list = false;
  // Filters, --skip, --exact and --ignored.
  SelectionRules selection;
  // False with --bench (and without --test): the selected cases are reported as
  // ignored instead of being run, as there are no benchmarks.
  bool run_cases = true;
  // --no-capture or --nocapture: what a case prints goes straight to the console.
  bool no_capture = false;
  // --show-output: the report also shows what passing cases printed.
  bool show_output = false;
  // --test-threads: how many cases run at the same time; at least 1.
  std::optional<std::size_t> test_threads;
  ColorChoice color = ColorChoice::kAuto;
  // --format, else terse with -q, else pretty.
  ReportFormat format = ReportFormat::kPretty;
  // --logfile was given; it is deprecated and its path is not used.
  bool logfile = false;
  // -Z unstable-options was given.
  bool experimental = false;
  // The options of the experimental mode; all off without it.
  ExperimentalOptions experimental_options;
};

// Looks up an environment variable: its value, or nullptr when it is unset.
using EnvironmentLookup = std::function<const char*(std::string_view)>;

// Every option the runner knows, in the order the usage text lists them.
std::span<const OptionRule> option_table();

// Reads the arguments that follow the program's name. Throws FatalError with the
// message of the first problem: a parse error in argument order, then an option
// given twice; then, unless --help was given: without -Z, an experimental option;
// with it, a bad -Z value, then the time variables (with --report-time or
// --ensure-time), then --shuffle-seed and the shuffle variables; last --ignored with
// --include-ignored, and bad values of --test-threads, --color and --format.
// `environment` is asked for the experimental mode's variables only; `now` gives the
// seed of --shuffle.
Options read_options(std::span<const std::string> args, const EnvironmentLookup& environment,
                     const std::function<std::uint64_t()>& now);

// The same with the process's environment and the system clock.
Options read_options(std::span<const std::string> args);

}  // namespace harness
