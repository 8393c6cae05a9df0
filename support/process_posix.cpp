#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "harness/check.h"
#include "harness/failure_notes.h"
#include "harness/fatal_error.h"
#include "support/exit_description.h"
#include "support/file_descriptor.h"
#include "support/process.h"
#include "support/shell_command.h"
#include "support/supervise.h"
#include "support/text.h"
#include "support/tool_groups.h"
#include "support/tool_path.h"
#include "support/tool_time_limit.h"

extern char** environ;

namespace support {
namespace {

using harness::SourceLocation;

[[noreturn]] void fail_run(std::string_view description, SourceLocation where) {
  harness::fail(fmt::format("run binary: {}", description), where);
}

std::string error_text(int error) {
  return std::strerror(error);
}

struct Pipe {
  FileDescriptor read_end;
  FileDescriptor write_end;
};

Pipe make_pipe(SourceLocation where) {
  int ends[2] = {-1, -1};
  // Close-on-exec from the start: another thread may spawn a child before ours
  // is started, and a child that inherits our write end keeps our reader
  // waiting until that child ends.
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    fail_run(fmt::format("create pipe: {}", error_text(errno)), where);
  }
  return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }

  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }

  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }

  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }

  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
};

void check_setup(int error, std::string_view step, SourceLocation where) {
  if (error != 0) {
    fail_run(fmt::format("prepare the child process ({}): {}", step, error_text(error)), where);
  }
}

// The child's directory is set by the spawn itself: chdir() would move every
// thread of the suite at once.
void prepare_streams(SpawnActions& actions, const std::filesystem::path& working_directory,
                     const Pipe& out, const Pipe& err, SourceLocation where) {
  check_setup(::posix_spawn_file_actions_addchdir_np(actions.get(), working_directory.c_str()),
              "working directory", where);
  check_setup(
      ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0),
      "standard input", where);
  check_setup(::posix_spawn_file_actions_adddup2(actions.get(), out.write_end.get(), STDOUT_FILENO),
              "standard output", where);
  check_setup(::posix_spawn_file_actions_adddup2(actions.get(), err.write_end.get(), STDERR_FILENO),
              "standard error", where);
}

// Every thread of the suite blocks the stop signals and the suite may ignore
// SIGPIPE; the tool starts as it would from a shell, with no signal blocked or
// ignored. It leads a process group of its own, which takes along whatever it
// starts, so that all of it can be stopped at once.
void prepare_attributes(SpawnAttributes& attributes, SourceLocation where) {
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  check_setup(::posix_spawnattr_setsigmask(attributes.get(), &none), "signal mask", where);
  check_setup(::posix_spawnattr_setsigdefault(attributes.get(), &all), "signal defaults", where);
  check_setup(::posix_spawnattr_setpgroup(attributes.get(), 0), "process group", where);
  check_setup(
      ::posix_spawnattr_setflags(
          attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP),
      "spawn flags", where);
}

// glibc reports a failed chdir or exec in the child as the spawn's own error;
// it does not say which of the two failed, so look at the directory.
std::string describe_start_failure(int error, const std::string& executable,
                                   const std::filesystem::path& working_directory) {
  if (::access(working_directory.c_str(), X_OK) != 0) {
    return fmt::format("working directory {}: {}", working_directory.string(), error_text(errno));
  }
  return fmt::format("{}: {}", executable, error_text(error));
}

std::string absolute_executable(const std::string& executable) {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(executable, error);
  return error ? executable : absolute.string();
}

pid_t start(const std::string& executable, std::span<const std::string> arguments,
            const std::filesystem::path& working_directory, const Pipe& out, const Pipe& err,
            SourceLocation where) {
  SpawnActions actions;
  prepare_streams(actions, working_directory, out, err, where);
  SpawnAttributes attributes;
  prepare_attributes(attributes, where);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, executable.c_str(), actions.get(), attributes.get(),
                                  argv.data(), environ);
  if (error != 0) {
    fail_run(describe_start_failure(error, executable, working_directory), where);
  }
  return pid;
}

// Returns the wait status, or fails when the child cannot be waited for.
int wait_for(pid_t pid, const std::string& executable, SourceLocation where) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      fail_run(fmt::format("wait for {}: {}", executable, error_text(errno)), where);
    }
  }
  return status;
}

std::optional<Seconds> time_limit(SourceLocation where) {
  try {
    return tool_time_limit();
  } catch (const harness::FatalError& error) {
    fail_run(error.message, where);
  }
}

// Starts the tool as the leader of a new process group, on the record of the
// groups that a stop of the suite ends.
pid_t start_in_group(const std::string& executable, std::span<const std::string> arguments,
                     const std::filesystem::path& working_directory, const Pipe& out,
                     const Pipe& err, SourceLocation where) {
  try {
    return start_recorded_group(
        [&] { return start(executable, arguments, working_directory, out, err, where); });
  } catch (const std::runtime_error& error) {
    fail_run(error.what(), where);
  }
}

std::string describe_end(int status) {
  if (WIFSIGNALED(status)) {
    return fmt::format("was ended by {}", describe_signal(WTERMSIG(status)));
  }
  return fmt::format("exited with status {}", WEXITSTATUS(status));
}

// The exit code, or the signal that ended the process and whether it dumped core.
void record_ending(int status, ToolOutput& output) {
  if (WIFEXITED(status)) {
    output.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    output.signal = WTERMSIG(status);
    output.core_dumped = WCOREDUMP(status);
  }
}

// Names the tool as a user calls it, "quillmark", not by its whole path.
std::string tool_name(const std::string& program) {
  return std::filesystem::path(program).filename().string();
}

void fail_unless_finished(RunEnding ending, const std::string& program, int status,
                          std::optional<Seconds> limit, const ToolOutput& output,
                          SourceLocation where) {
  switch (ending) {
    case RunEnding::kFinished:
      return;
    case RunEnding::kLeftOutputOpen:
      harness::fail(fmt::format("{} {} but left a process holding its output open; stopped it. "
                                "stdout={} stderr={}",
                                tool_name(program), describe_end(status), shown_form(output.stdout),
                                shown_form(output.stderr)),
                    where);
    case RunEnding::kTimedOut:
      harness::fail(fmt::format("{} did not finish within {}s and was stopped; stdout so far={} "
                                "stderr so far={}",
                                tool_name(program), limit.value_or(Seconds(0)).count(),
                                shown_form(output.stdout), shown_form(output.stderr)),
                    where);
  }
}

}  // namespace

ToolOutput run_program(const std::string& executable, std::span<const std::string> arguments,
                       const std::filesystem::path& working_directory, SourceLocation where) {
  const std::optional<Seconds> limit = time_limit(where);
  // The child resolves a relative path after it has changed directory; the
  // caller means one relative to its own.
  const std::string program = absolute_executable(executable);
  harness::note_for_failures("command", shell_command(working_directory, program, arguments));
  Pipe out = make_pipe(where);
  Pipe err = make_pipe(where);
  const pid_t pid = start_in_group(program, arguments, working_directory, out, err, where);
  // Only the child may hold the write ends, or the reads never see their end.
  out.write_end.reset();
  err.write_end.reset();
  ToolOutput output;
  Supervision supervision;
  try {
    supervision = supervise(pid, out.read_end, err.read_end, limit, output);
  } catch (...) {
    // Out of memory, say: the run ends here, and its tool with it.
    ::kill(-pid, SIGKILL);
    forget_group(pid);
    ::waitpid(pid, nullptr, 0);
    throw;
  }
  // Before the wait: until then the group's id cannot name another process.
  forget_group(pid);
  const int status = wait_for(pid, program, where);
  wait_if_stopping();
  if (supervision.read_error != 0) {
    fail_run(fmt::format("read the output of {}: {}", program, error_text(supervision.read_error)),
             where);
  }
  fail_unless_finished(supervision.ending, program, status, limit, output, where);
  record_ending(status, output);
  output.command_name = tool_name(program);
  if (!arguments.empty()) {
    output.command_name += " " + arguments.front();
  }
  return output;
}

ToolOutput run_tool(const std::filesystem::path& workspace,
                    std::initializer_list<std::string_view> arguments, SourceLocation where) {
  const std::vector<std::string> owned(arguments.begin(), arguments.end());
  return run_program(tool_path(), owned, workspace, where);
}

}  // namespace support
