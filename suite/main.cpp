/*
 * Entry point of the test program: it does the process-wide setup, then hands the case list, the
 * command line, the help notes and a settings check to the harness in one call.
 */
#include <string>

#include <fmt/core.h>

#include "harness/run_from_command_line.h"
#include "suite/registry.h"
#include "support/orphans.h"
#include "support/tool_groups.h"
#include "support/tool_output_limit.h"
#include "support/tool_path.h"
#include "support/tool_time_limit.h"

int main(int argc, char** argv) {
  // First, while this is the only thread: every thread started later inherits the
  // blocked stop signals.
  support::stop_tools_on_signals();
  support::adopt_orphaned_tools();
  // The three placeholders are filled by position, so the arguments must stay in the order tool
  // path, time limit variable, output limit variable. The text is built on every start, whether or
  // not help is asked for.
  const std::string help_notes = fmt::format(
      "Each test runs quillmark, here {}.\n"
      "QUILLMARK_TOOL_PATH, when set and not empty, names another build of it to run;\n"
      "the default is set when the suite is built (CMake cache variable of the same name).\n"
      "{}, when set, bounds each run of quillmark to that many seconds\n"
      "(a positive decimal, such as 30 or 0.5): past it the run gets SIGTERM, then\n"
      "SIGKILL two seconds later, and its test fails. Unset, there is no limit.\n"
      "{}, when set, bounds what is kept of each output stream of a run (bytes, or\n"
      "with K, M or G; default 256M): past it only the head and tail are kept, and\n"
      "the test fails.",
      support::tool_path(), support::kToolTimeoutVariable, support::kToolOutputLimitVariable);
  const harness::ProgramSettings settings{
      .help_notes = help_notes,
      .check_settings =
          [] {
            // Both results are dropped: the calls are made here for the reading itself, not for
            // the values.
            support::tool_time_limit();
            support::tool_output_limit();
          },
  };
  harness::run_from_command_line(suite::registry(), argc, argv, settings);
  // Reached only when the call above returns normally, and then the status is 0 whatever happened
  // in it.
  return 0;
}
