// A registry of synthetic cases for driving the runner end to end: each case shows
// one way a case can pass or fail.

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "harness/check.h"
#include "harness/run_from_command_line.h"

namespace {

HARNESS_CASE(check_fails) {
  CHECK(1 + 1 == 3);
}

HARNESS_CASE(check_passes) {
  CHECK(1 + 1 == 2);
}

HARNESS_CASE(print_then_fail) {
  std::cout << "to stdout before failing\n";
  std::cerr << "to stderr before failing\n";
  harness::fail("the printed lines come first");
}

HARNESS_CASE(print_then_pass) {
  std::cout << "to stdout while passing\n";
  std::cerr << "to stderr while passing\n";
}

// Outlasts the demo's slow threshold of one second with room to spare on a busy
// machine.
HARNESS_CASE(slow_case_passes) {
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
}

HARNESS_CASE(throw_int) {
  throw 42;
}

HARNESS_CASE(throw_runtime_error) {
  throw std::runtime_error("the disk is on fire");
}

constexpr harness::Case kRegistry[] = {
    check_fails_case,      check_passes_case, print_then_fail_case,     print_then_pass_case,
    slow_case_passes_case, throw_int_case,    throw_runtime_error_case,
};

}  // namespace

int main(int argc, char** argv) {
  const harness::ProgramSettings settings{
      .help_notes = "DEMO_NOTE: the demo's own note, printed last",
      .slow_after = std::chrono::seconds(1)};
  harness::run_from_command_line(kRegistry, argc, argv, settings);
  return 0;
}
