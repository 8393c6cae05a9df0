#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tool_test {

// What a finished child process left behind.
struct ChildOutput {
  // Absent when a signal ended the child.
  std::optional<int> exit_code;
  std::string out;
  std::string err;
};

// Runs `program` with `arguments` in `directory`, standard input from /dev/null, and waits
// for it. Throws std::runtime_error when it cannot be started or read.
ChildOutput run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& directory);

}  // namespace tool_test
