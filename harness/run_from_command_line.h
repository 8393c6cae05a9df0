#pragma once

// The harness in three levels, each in the file of its name: run_from_command_line,
// the whole run from the command line to the exit status; run_cases (run_cases.h),
// the worker threads over the selected cases; run_one_case (run_one_case.h), one
// case on the calling thread, its output captured when asked.

#include <chrono>
#include <functional>
#include <span>
#include <string_view>

#include "harness/case.h"

namespace harness {

// What a test program tells run_from_command_line beyond its registry.
struct ProgramSettings {
  // The program's own notes (its environment variables, say), printed at the end of
  // the --help text; may be empty.
  std::string_view help_notes;
  // A case still running this long after its start is announced once with "test {}
  // has been running for over {} seconds"; it keeps running.
  std::chrono::seconds slow_after{60};
  // Checks the program's own settings (its environment variables, say) before a run
  // starts its first case; not called for --list or --help. Throws FatalError for a
  // setting that is invalid. May be empty.
  std::function<void()> check_settings = {};
};

// Runs the registry under the command line `argv` (argv[0] is the program's name as
// invoked, shown in the usage line; "..." when there is none) and prints the report
// on standard output. Returns when the run passed, or after --list or --help; every
// other ending (a failed case, a bad command line or environment setting, a report
// that cannot be written) ends the process with status 101 after the error line on
// standard error, once every started case has ended.
void run_from_command_line(std::span<const Case> registry, int argc, const char* const* argv,
                           const ProgramSettings& settings);

// The same with the default settings: no help notes, slow after 60 seconds.
void run_from_command_line(std::span<const Case> registry, int argc, const char* const* argv);

}  // namespace harness
