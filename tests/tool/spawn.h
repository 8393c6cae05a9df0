#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tool_test {

// What a finished child process left behind.
struct ChildOutput {
  // Absent when a signal ended the child.
  std::optional<int> exit_code;
  std::string out;
  std::string err;
  // Whether run_child_within killed it at its time limit.
  bool timed_out = false;
};

// A user and group for a child to run as.
struct Identity {
  unsigned user;
  unsigned group;
};

// The child could not take the identity asked for, or could not start or reach its
// directory as that user: this machine cannot run it so.
class IdentityUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs `program` with `arguments` in `directory`, standard input from /dev/null, and waits
// for it. With an identity, the child drops this process's groups and runs as that user and
// group (which needs root). Throws IdentityUnavailable as said above, and
// std::runtime_error when the child cannot be started or read.
ChildOutput run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& directory,
                      std::optional<Identity> identity = std::nullopt);

// Runs `program` as run_child does, but kills it (SIGKILL) once it has run for `limit`: a
// test of a run that must not hang ends either way.
ChildOutput run_child_within(const std::string& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& directory,
                             std::chrono::milliseconds limit);

// Runs `program` as run_child does, but with standard output on the descriptor `out` (-1:
// closed), which the caller reads if it likes, and `environment` ("NAME=value") put before
// this process's own variables, so that they win. `err` of the result is filled.
ChildOutput run_child_to(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory, int out,
                         const std::vector<std::string>& environment = {});

// Starts `program` with `arguments` in `directory`, its outputs to /dev/null, and returns at
// once with its process id, for a test that stops it midway; wait_for ends it.
int start_quiet_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& directory);

// Waits for the child `pid`: its exit code, or nothing when a signal ended it.
std::optional<int> wait_for(int pid);

// Makes `who` the owner of the project in `root`, its directory and its quillmark.toml, so
// that a run as `who` trusts the manifest; the other files keep their owner.
void hand_project_to(const std::filesystem::path& root, Identity who);

// Whom permission bits bind: nothing when this process is not root (it is bound itself),
// otherwise the user "nobody" (65534 when the system has no such entry).
std::optional<Identity> unprivileged_identity();

}  // namespace tool_test
