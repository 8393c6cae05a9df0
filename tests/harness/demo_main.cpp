// A registry of synthetic cases for driving the runner end to end: each case shows
// one way a case can pass or fail.

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "harness/check.h"
#include "harness/runner.h"

namespace {

void check_fails() {
  CHECK(1 + 1 == 3);
}

void check_passes() {
  CHECK(1 + 1 == 2);
}

void print_then_fail() {
  std::cout << "to stdout before failing\n";
  std::cerr << "to stderr before failing\n";
  harness::fail("the printed lines come first");
}

void print_then_pass() {
  std::cout << "to stdout while passing\n";
  std::cerr << "to stderr while passing\n";
}

// Outlasts the demo's slow threshold of one second with room to spare on a busy
// machine.
void slow_case_passes() {
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
}

void throw_int() {
  throw 42;
}

void throw_runtime_error() {
  throw std::runtime_error("the disk is on fire");
}

constexpr harness::Case kRegistry[] = {
    {"check_fails", check_fails},
    {"check_passes", check_passes},
    {"print_then_fail", print_then_fail},
    {"print_then_pass", print_then_pass},
    {"slow_case_passes", slow_case_passes},
    {"throw_int", throw_int},
    {"throw_runtime_error", throw_runtime_error},
};

}  // namespace

int main(int argc, char** argv) {
  const harness::RunnerSettings settings{
      .help_notes = "DEMO_NOTE: the demo's own note, printed last",
      .slow_after = std::chrono::seconds(1)};
  harness::run_main(kRegistry, argc, argv, settings);
  return 0;
}
