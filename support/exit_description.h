#pragma once

#include <string>

#include "support/process.h"

namespace support {

// How a run ended, in the words of a failure text: "exited with 2", "was ended by
// signal 11 (SIGSEGV)", "was ended by signal 6 (SIGABRT) and dumped core", or "ended
// without an exit code" when the signal is not known.
std::string describe_ending(const ToolOutput& output);

// "signal 11 (SIGSEGV)"; "signal 77" for a number the system has no name for.
std::string describe_signal(int signal_number);

}  // namespace support
