#pragma once

#include <string>

namespace harness {

// Ends a run before or instead of its report: run_from_command_line prints
// "error: {message}" on standard error and ends the process with status 101. Thrown
// for a bad command line, a bad environment setting and a report that cannot be
// written.
struct FatalError {
  std::string message;
};

}  // namespace harness
