#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tool {

// What a program run to its end left behind.
struct ChildResult {
  // Absent when a signal ended it.
  std::optional<int> exit_code;
  std::string out;
  std::string err;
};

// A variable of the child's environment that differs from this process's.
struct EnvironmentChange {
  std::string name;
  // Absent: the child goes without the variable.
  std::optional<std::string> value;
};

// Where a child reads its input and writes its output, when not the defaults.
struct ChildStreams {
  // The file its standard input is read from.
  std::filesystem::path input = "/dev/null";
  // An open descriptor its standard output goes to, for output too large to collect; -1 to
  // collect it in ChildResult::out.
  int output = -1;
};

// Runs `program` (looked up in PATH) with `arguments` (the first is its name) in `directory`,
// standard input from /dev/null, and this process's environment less and plus `changes`,
// and waits for it, collecting both outputs (or as `streams` says). Throws
// std::runtime_error, worded for the user, when it cannot be started.
ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& directory,
                      const std::vector<EnvironmentChange>& changes = {},
                      const ChildStreams& streams = {});

}  // namespace tool
