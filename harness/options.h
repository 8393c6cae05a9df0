#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "harness/command_line.h"
#include "harness/select.h"

namespace harness {

enum class ColorChoice { kAuto, kAlways, kNever };

enum class ReportFormat {
  // One line per case.
  kPretty,
  // One character per case.
  kTerse,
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
};

// Every option the runner knows, in the order the usage text lists them.
std::span<const OptionRule> option_table();

// Reads the arguments that follow the program's name. Throws FatalError with the
// message of the first problem: a parse error in argument order, then an option
// given twice; then, unless --help was given, an experimental option, --ignored with
// --include-ignored, and bad values of --test-threads, --color and --format.
Options read_options(std::span<const std::string> args);

}  // namespace harness
