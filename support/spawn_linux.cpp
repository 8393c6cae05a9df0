#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "support/file_descriptor.h"
#include "support/spawn.h"

extern char** environ;

// fork and exec rather than posix_spawn: the parent-death signal must be set in the
// child before exec, and posix_spawn runs no code of ours there. fork rather than
// vfork, so that the child owns its memory and neither a signal handler nor a
// sanitizer's runtime can touch the suite's through it. Between fork and exec the
// child of a threaded process may only make async-signal-safe calls: all it needs is
// prepared before the fork, and it allocates nothing.

namespace support {
namespace {

// The steps of the child that can fail; one that does reports {step, errno} on a
// close-on-exec pipe, which otherwise closes unread at the exec.
enum class Step : int { kDirectory, kStandardInput, kStandardOutput, kStandardError, kExec };

struct StartFailure {
  Step step;
  int error;
};

struct ChildPlan {
  const char* program;
  char* const* argv;
  const char* directory;
  int out;
  int err;
  int report;
  pid_t parent;
};

[[noreturn]] void report_failure(int report, Step step) {
  const StartFailure failure{step, errno};
  [[maybe_unused]] const ssize_t written = ::write(report, &failure, sizeof failure);
  ::_exit(127);
}

// Makes `fd` the descriptor `target`, kept open across exec.
bool place(int fd, int target) {
  if (fd == target) {
    return ::fcntl(fd, F_SETFD, 0) == 0;
  }
  return ::dup2(fd, target) == target;
}

[[noreturn]] void become_tool(const ChildPlan& plan) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A suite that ended before the line above sent no signal; the child is an orphan
  // already, and nobody waits for its tool.
  if (::getppid() != plan.parent) {
    ::_exit(127);
  }
  // A session of its own, which also makes it the leader of a group of its own: with
  // no controlling terminal, a tool that reads /dev/tty fails at once, as in CI,
  // instead of stopping for ever on SIGTTIN in the background of the suite's.
  ::setsid();

  // Caught signals fall back to their defaults at exec; ignored ones would stay ignored.
  struct sigaction default_action {};

  default_action.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    ::sigaction(signal_number, &default_action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::chdir(plan.directory) != 0) {
    report_failure(plan.report, Step::kDirectory);
  }
  // Close-on-exec: only its copy on standard input is the tool's.
  const int null_device = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_device < 0 || !place(null_device, STDIN_FILENO)) {
    report_failure(plan.report, Step::kStandardInput);
  }
  if (!place(plan.out, STDOUT_FILENO)) {
    report_failure(plan.report, Step::kStandardOutput);
  }
  if (!place(plan.err, STDERR_FILENO)) {
    report_failure(plan.report, Step::kStandardError);
  }
  ::execve(plan.program, plan.argv, environ);
  report_failure(plan.report, Step::kExec);
}

std::string describe(const StartFailure& failure, const std::string& program,
                     const std::filesystem::path& directory) {
  const char* const error = std::strerror(failure.error);
  switch (failure.step) {
    case Step::kDirectory:
      return fmt::format("working directory {}: {}", directory.string(), error);
    case Step::kStandardInput:
      return fmt::format("prepare the child process (standard input): {}", error);
    case Step::kStandardOutput:
      return fmt::format("prepare the child process (standard output): {}", error);
    case Step::kStandardError:
      return fmt::format("prepare the child process (standard error): {}", error);
    case Step::kExec:
      break;
  }
  return fmt::format("{}: {}", program, error);
}

// What the child wrote before it ended, or nothing when it reached its exec.
bool read_failure(int report, StartFailure& failure) {
  ssize_t got = -1;
  do {
    got = ::read(report, &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof failure);
}

}  // namespace

pid_t spawn_tool(const std::string& program, std::span<const std::string> arguments,
                 const std::filesystem::path& directory, int out, int err) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error(fmt::format("create pipe: {}", std::strerror(errno)));
  }
  FileDescriptor report_read(ends[0]);
  FileDescriptor report_write(ends[1]);
  const ChildPlan plan{program.c_str(),    argv.data(), directory.c_str(), out, err,
                       report_write.get(), ::getpid()};
  // Every signal stays blocked across the fork, so that no handler of the suite runs
  // in the child before it has set them all to their defaults.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t pid = ::fork();
  if (pid == 0) {
    become_tool(plan);
  }
  const int fork_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (pid < 0) {
    throw std::runtime_error(fmt::format("start {}: {}", program, std::strerror(fork_error)));
  }
  report_write.reset();
  StartFailure failure{};
  if (read_failure(report_read.get(), failure)) {
    ::waitpid(pid, nullptr, 0);
    throw std::runtime_error(describe(failure, program, directory));
  }
  return pid;
}

}  // namespace support
