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

// Runs `program` (looked up in PATH) with `arguments` (the first is its name) in `directory`,
// standard input from /dev/null, and waits for it, collecting both outputs. Throws
// std::runtime_error, worded for the user, when it cannot be started.
ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& directory);

}  // namespace tool
