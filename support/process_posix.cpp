#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "harness/check.h"
#include "support/file_descriptor.h"
#include "support/process.h"
#include "support/tool_path.h"

extern char** environ;

namespace support {
namespace {

using harness::SourceLocation;

constexpr std::size_t kReadChunk = 64 * 1024;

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

// A worker thread may block signals and the suite may ignore SIGPIPE; the tool
// starts as it would from a shell, with no signal blocked or ignored.
void prepare_signals(SpawnAttributes& attributes, SourceLocation where) {
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  check_setup(::posix_spawnattr_setsigmask(attributes.get(), &none), "signal mask", where);
  check_setup(::posix_spawnattr_setsigdefault(attributes.get(), &all), "signal defaults", where);
  check_setup(
      ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF),
      "signal flags", where);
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
  prepare_signals(attributes, where);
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

// Reads both pipes to their end at the same time: a tool that fills one pipe
// while we wait on the other would otherwise block forever. Returns 0, or the
// error that stopped the reading.
int drain(FileDescriptor& out, FileDescriptor& err, std::string& out_bytes,
          std::string& err_bytes) {
  pollfd streams[2] = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}};
  std::string* sinks[2] = {&out_bytes, &err_bytes};
  std::string chunk(kReadChunk, '\0');
  int open_streams = 2;
  while (open_streams > 0) {
    if (::poll(streams, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) {
        continue;
      }
      const ssize_t got = ::read(streams[i].fd, chunk.data(), chunk.size());
      if (got > 0) {
        sinks[i]->append(chunk.data(), static_cast<std::size_t>(got));
      } else if (got == 0) {
        streams[i].fd = -1;  // poll() skips negative descriptors.
        --open_streams;
      } else if (errno != EINTR && errno != EAGAIN) {
        return errno;
      }
    }
  }
  return 0;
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

}  // namespace

ToolOutput run_program(const std::string& executable, std::span<const std::string> arguments,
                       const std::filesystem::path& working_directory, SourceLocation where) {
  // The child resolves a relative path after it has changed directory; the
  // caller means one relative to its own.
  const std::string program = absolute_executable(executable);
  Pipe out = make_pipe(where);
  Pipe err = make_pipe(where);
  const pid_t pid = start(program, arguments, working_directory, out, err, where);
  // Only the child may hold the write ends, or the reads never see their end.
  out.write_end.reset();
  err.write_end.reset();
  ToolOutput output;
  const int read_error = drain(out.read_end, err.read_end, output.stdout, output.stderr);
  // Closing our ends first lets a child still writing end with EPIPE.
  out.read_end.reset();
  err.read_end.reset();
  const int status = wait_for(pid, program, where);
  if (read_error != 0) {
    fail_run(fmt::format("read the output of {}: {}", program, error_text(read_error)), where);
  }
  if (WIFEXITED(status)) {
    output.exit_code = WEXITSTATUS(status);
  }
  return output;
}

ToolOutput run_tool(const std::filesystem::path& workspace,
                    std::initializer_list<std::string_view> arguments, SourceLocation where) {
  const std::vector<std::string> owned(arguments.begin(), arguments.end());
  return run_program(tool_path(), owned, workspace, where);
}

}  // namespace support
