#pragma once

#include <span>

#include "harness/case.h"

namespace harness {

// Runs the registry under the command line `argv` (argv[0] is the program's name)
// and prints the report on standard output. Returns when the run passed, or after
// --list or --help; every other ending (a failed case, a bad command line, a report
// that cannot be written) exits the process with status 101.
void run_main(std::span<const Case> registry, int argc, const char* const* argv);

}  // namespace harness
