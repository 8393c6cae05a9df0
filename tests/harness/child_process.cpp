/*
 * Starts a program with chosen arguments, environment and standard output, and returns what it
 * printed and how it ended. run_child builds argv and envp, creates a pipe for each output stream,
 * spawns the child, drains the pipes and then waits. The parent has to give up its own write ends
 * before draining, since a pipe reports end of file once its last writer is gone. Failures of
 * system calls along the way mostly surface through throw_errno.
 */
#include "tests/harness/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

extern char** environ;

namespace harness_test {

namespace {

[[noreturn]] void throw_errno(int error, const char* what) {
  throw std::system_error(error, std::generic_category(), what);
}

// Owns both ends. An end set to -1 counts as closed, so closing twice does nothing and the
// destructor releases whatever is left on an early throw.
struct Pipe {
  int read = -1;
  int write = -1;

  Pipe() {
    int ends[2];
    // O_CLOEXEC drops these descriptors at exec; the program keeps just the copies that dup2 makes
    // as 1 and 2.
    if (pipe2(ends, O_CLOEXEC) != 0) {
      throw_errno(errno, "pipe2");
    }
    read = ends[0];
    write = ends[1];
  }

  ~Pipe() {
    close_read();
    close_write();
  }

  void close_read() {
    if (read >= 0) {
      close(read);
    }
    read = -1;
  }

  void close_write() {
    if (write >= 0) {
      close(write);
    }
    write = -1;
  }
};

bool is_runner_variable(std::string_view entry) {
  return entry.starts_with("ISSUES_TEST_");
}

std::vector<std::string> child_environment(const ChildRun& run) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!is_runner_variable(*entry)) {
      entries.emplace_back(*entry);
    }
  }
  // Added after the filter, so a test can still set an ISSUES_TEST_ variable for the child.
  for (const auto& [name, value] : run.env) {
    entries.push_back(name + "=" + value);
  }
  return entries;
}

// The pointers lead into `texts`, which must outlive them unchanged; the closing null ends the
// array for posix_spawn.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// Reads both pipes while the child runs: a full pipe would block it.
void drain(Pipe& out, Pipe& err, ChildResult& result) {
  while (out.read >= 0 || err.read >= 0) {
    // poll ignores a negative descriptor, so a stream already closed drops out while the other
    // goes on.
    pollfd fds[] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw_errno(errno, "poll");
    }
    Pipe* pipes[] = {&out, &err};
    std::string* sinks[] = {&result.out, &result.err};
    for (int i = 0; i < 2; ++i) {
      // A hang-up without POLLIN must reach read() too: its 0 is what closes the end and stops the
      // loop.
      if (fds[i].fd < 0 || fds[i].revents == 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        pipes[i]->close_read();
      }
    }
  }
}

}  // namespace

ChildResult run_child(const std::string& program, const ChildRun& run) {
  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv = pointers_to(argv_texts);
  std::vector<std::string> env_texts = child_environment(run);
  std::vector<char*> envp = pointers_to(env_texts);

  Pipe out;
  Pipe err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (run.stdout_to == StdoutTo::kFullDevice) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  }
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  if (run.stdout_to != StdoutTo::kPipe) {
    out.close_read();
  }
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    throw_errno(spawned, "posix_spawn");
  }
  out.close_write();
  err.close_write();

  ChildResult result;
  drain(out, err, result);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      throw_errno(errno, "waitpid");
    }
  }
  // Exit status 3 gives 3; death by SIGABRT (6) gives 134.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace harness_test
