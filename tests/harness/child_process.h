#pragma once

#include <string>
#include <utility>
#include <vector>

namespace harness_test {

// Where the child's standard output goes.
enum class StdoutTo {
  // A pipe that the parent reads.
  kPipe,
  // /dev/full: every write fails with ENOSPC.
  kFullDevice,
  // A pipe whose reading end is already closed: every write fails with EPIPE.
  kClosedPipe,
};

struct ChildRun {
  // The arguments after the program's name.
  std::vector<std::string> args = {};
  // Set in the child on top of the inherited environment, from which the runner's
  // own variables are removed first.
  std::vector<std::pair<std::string, std::string>> env = {};
  StdoutTo stdout_to = StdoutTo::kPipe;
};

struct ChildResult {
  // The exit status, or 128 + the signal that ended the child.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `program` (also its argv[0]) as `run` says, with standard input from
// /dev/null, reads both output streams until they close and waits for it. Throws
// std::system_error when the child cannot be started or read.
ChildResult run_child(const std::string& program, const ChildRun& run);

}  // namespace harness_test
