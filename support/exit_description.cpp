/*
 * Puts the end of a tool run into words, taking the exit code first and the signal only when there
 * is none.
 */
#include "support/exit_description.h"

#include <string.h>

#include <fmt/format.h>

namespace support {

std::string describe_signal(int signal_number) {
  const char* abbreviation = ::sigabbrev_np(signal_number);
  if (abbreviation == nullptr) {
    return fmt::format("signal {}", signal_number);
  }
  // sigabbrev_np gives "SEGV" for 11, without the prefix, so SIG is added here.
  return fmt::format("signal {} (SIG{})", signal_number, abbreviation);
}

std::string describe_ending(const ToolOutput& output) {
  if (output.exit_code) {
    return fmt::format("exited with {}", *output.exit_code);
  }
  if (output.signal == 0) {
    return "ended without an exit code";
  }
  return fmt::format("was ended by {}{}", describe_signal(output.signal),
                     output.core_dumped ? " and dumped core" : "");
}

}  // namespace support
