/*
 * Starts child processes for tests, gathers what they print and tells how they ended. A child of
 * the same user goes through posix_spawn, one with another identity through a fork, and both paths
 * yield a process id. The run functions pass that id to collect, which reads the pipes to their
 * end and only then reaps the child. A child started quietly has no pipes, so its caller has to
 * reap it with wait_for. System errors surface as exceptions that carry the failed step and the
 * system's message.
 */
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "spawn.h"

extern char** environ;

namespace tool_test {

namespace {

// The error number is a parameter because posix_spawn returns its error, while the other calls
// leave theirs in errno.
[[noreturn]] void fail(const std::string& what, int error) {
  throw std::runtime_error(what + ": " + std::strerror(error));
}

// Owns both ends and closes whichever are still open. It cannot be copied, since two owners would
// close the same descriptor numbers twice.
struct Pipe {
  std::array<int, 2> fds{-1, -1};

  Pipe() {
    // Close-on-exec keeps both ends out of children that tests on other threads start at the same
    // time. A stray copy of the write end would hold back the end of file that drain waits for.
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
      fail("pipe", errno);
    }
  }

  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) {
        ::close(fd);
      }
    }
  }

  // The parent has to drop its own write end before reading, or the pipe would not end when the
  // child exits. Setting -1 keeps the destructor from closing a number that may by then belong to
  // another file.
  void close_write() {
    ::close(fds[1]);
    fds[1] = -1;
  }
};

// A child to kill once the time given to it has passed.
struct KillAt {
  pid_t pid;
  std::chrono::steady_clock::time_point when;
};

// Reads both pipes while the child runs: a child blocked on a full pipe never exits. Once the
// time of `kill_at`, if any, has come, the child is killed and its pipes read to their end.
void drain(Pipe& out, Pipe& err, ChildOutput& output,
           std::optional<KillAt> kill_at = std::nullopt) {
  std::array<pollfd, 2> polls{{{out.fds[0], POLLIN, 0}, {err.fds[0], POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&output.out, &output.err};
  int open = 2;
  std::array<char, 65536> buffer{};
  while (open > 0) {
    // For poll, -1 means to wait without a limit.
    int wait_ms = -1;
    if (kill_at) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          kill_at->when - std::chrono::steady_clock::now());
      // A deadline already past gives a negative rest, which poll would take as no limit at all,
      // so it is raised to 0. Parts of a millisecond are cut off: 0.4 ms left waits 0 ms.
      wait_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    }
    const int ready = ::poll(polls.data(), polls.size(), wait_ms);
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail("poll", errno);
    }
    if (ready == 0 && kill_at) {
      ::kill(kill_at->pid, SIGKILL);
      output.timed_out = true;
      // With the deadline cleared, the following rounds wait without a limit for the pipes to end,
      // and the child is killed once.
      kill_at.reset();
      continue;
    }
    for (std::size_t i = 0; i < polls.size(); ++i) {
      // When the writer is gone poll may report a hang-up without readable data. Any event
      // therefore leads to a read, which then returns 0.
      if (polls[i].fd < 0 || polls[i].revents == 0) {
        continue;
      }
      const ssize_t got = ::read(polls[i].fd, buffer.data(), buffer.size());
      if (got > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        // poll skips entries with a negative descriptor. Only this copy is cleared, so the Pipe
        // still closes the real one. A read error other than EINTR ends the pipe just as end of
        // file does.
        polls[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

namespace {

std::vector<std::string> argument_words(const std::string& program,
                                        const std::vector<std::string>& arguments) {
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

// The pointers lead into `words`, which must outlive the result and stay unchanged while it is in
// use. The closing null marks the end of the list for exec.
std::vector<char*> argv_of(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (auto& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  return argv;
}

// `out` -1 closes the child's standard output.
pid_t spawn(const std::string& program, char* const* argv, const std::filesystem::path& directory,
            int out, Pipe& err, char* const* environment = environ) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out < 0) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else {
    // The copy made by dup2 lacks the close-on-exec flag, so it stays open in the new program
    // while the pipe's own descriptors close.
    posix_spawn_file_actions_adddup2(&actions, out, 1);
  }
  posix_spawn_file_actions_adddup2(&actions, err.fds[1], 2);
  // The child's directory is set in the child: a chdir here would move every test thread.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environment);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    fail("spawn " + program, spawned);
  }
  return pid;
}

// What a forked child reports through its status pipe when a step before exec fails.
struct SetupFailure {
  // Room for the longest step name, "setgroups", with its terminating null. The whole record is
  // small enough for a pipe to take in one piece, so the parent reads all of it or nothing.
  char step[16];
  int error;
};

// posix_spawn cannot change the user, so the child is forked. Between fork and exec it
// makes only async-signal-safe calls, and it reports a failed step through a pipe that
// exec closes.
pid_t fork_as(const Identity& identity, const std::string& program, char* const* argv,
              const std::filesystem::path& directory, Pipe& out, Pipe& err) {
  Pipe status;
  const pid_t pid = ::fork();
  if (pid < 0) {
    fail("fork", errno);
  }
  if (pid == 0) {
    const auto give_up = [&](const char* step) {
      // errno is saved before any further call can change it. The zeroed array and the copy of at
      // most 15 characters keep the name terminated.
      SetupFailure failure{{}, errno};
      std::strncpy(failure.step, step, sizeof failure.step - 1);
      [[maybe_unused]] const auto written = ::write(status.fds[1], &failure, sizeof failure);
      ::_exit(127);
    };
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(out.fds[1], 1) < 0 || ::dup2(err.fds[1], 2) < 0) {
      give_up("redirect");
    }
    // Groups go first, then the group, then the user: once setuid has given up root, the other two
    // would be refused.
    if (::setgroups(0, nullptr) != 0) {
      give_up("setgroups");
    }
    if (::setgid(identity.group) != 0) {
      give_up("setgid");
    }
    if (::setuid(identity.user) != 0) {
      give_up("setuid");
    }
    // Entered after the change of user, so that the directory's permissions are checked against
    // that user.
    if (::chdir(directory.c_str()) != 0) {
      give_up("chdir");
    }
    ::execve(program.c_str(), argv, environ);
    // Reached only when execve fails, as it does not return on success.
    give_up("exec");
  }
  // Without this the read below would wait forever after a successful exec, because the parent
  // itself would still hold a write end.
  status.close_write();
  SetupFailure failure{};
  ssize_t got = 0;
  while ((got = ::read(status.fds[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  // A full record means that setup failed. After a successful exec the pipe closes empty and read
  // returns 0. The failed child is reaped here, since the caller gets no process id.
  if (got == static_cast<ssize_t>(sizeof failure)) {
    int ignored = 0;
    ::waitpid(pid, &ignored, 0);
    throw IdentityUnavailable(fmt::format("cannot run {} as user {}: {}: {}", program,
                                          identity.user, failure.step,
                                          std::strerror(failure.error)));
  }
  return pid;
}

// Reads what the child writes to `out` and `err` to the end, then waits for it.
ChildOutput collect(pid_t pid, Pipe& out, Pipe& err,
                    std::optional<std::chrono::milliseconds> limit = std::nullopt) {
  out.close_write();
  err.close_write();
  ChildOutput output;
  std::optional<KillAt> kill_at;
  if (limit) {
    // The limit counts from here, just after the child was started.
    kill_at = KillAt{pid, std::chrono::steady_clock::now() + *limit};
  }
  drain(out, err, output, kill_at);
  output.exit_code = wait_for(pid);
  return output;
}

}  // namespace

ChildOutput run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& directory, std::optional<Identity> identity) {
  Pipe out;
  Pipe err;
  std::vector<std::string> words = argument_words(program, arguments);
  const std::vector<char*> argv = argv_of(words);
  const pid_t pid = identity ? fork_as(*identity, program, argv.data(), directory, out, err)
                             : spawn(program, argv.data(), directory, out.fds[1], err);
  return collect(pid, out, err);
}

ChildOutput run_child_within(const std::string& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& directory,
                             std::chrono::milliseconds limit) {
  Pipe out;
  Pipe err;
  std::vector<std::string> words = argument_words(program, arguments);
  const std::vector<char*> argv = argv_of(words);
  const pid_t pid = spawn(program, argv.data(), directory, out.fds[1], err);
  return collect(pid, out, err, limit);
}

ChildOutput run_child_to(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory, int out,
                         const std::vector<std::string>& environment) {
  // The child writes to `out` instead of this pipe. It only gives collect something to read to its
  // end, so `out` of the result stays empty.
  Pipe unused;
  Pipe err;
  std::vector<std::string> words = argument_words(program, arguments);
  const std::vector<char*> argv = argv_of(words);
  // The caller's entries come first because getenv returns the first match: "A=1" given here hides
  // an inherited "A=2".
  std::vector<std::string> variables = environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    variables.emplace_back(*variable);
  }
  const std::vector<char*> envp = argv_of(variables);
  const pid_t pid = spawn(program, argv.data(), directory, out, err, envp.data());
  return collect(pid, unused, err);
}

int start_quiet_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& directory) {
  auto words = argument_words(program, arguments);
  const auto argv = argv_of(words);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    fail("spawn " + program, spawned);
  }
  return pid;
}

std::optional<int> wait_for(pid_t pid) {
  int wait_status = 0;
  // A signal to this process can interrupt the wait, which is then taken up again; any other error
  // throws.
  while (::waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) {
      fail("waitpid", errno);
    }
  }
  if (WIFEXITED(wait_status)) {
    return WEXITSTATUS(wait_status);
  }
  return std::nullopt;
}

void hand_project_to(const std::filesystem::path& root, Identity who) {
  for (const auto& path : {root, root / "quillmark.toml"}) {
    // lchown changes a link itself and not the file it points to.
    if (::lchown(path.c_str(), who.user, who.group) != 0) {
      fail("chown " + path.string(), errno);
    }
  }
}

std::optional<Identity> unprivileged_identity() {
  if (::geteuid() != 0) {
    return std::nullopt;
  }
  constexpr unsigned kNobody = 65534;
  const passwd* nobody = ::getpwnam("nobody");
  // getpwnam returns storage that a later call may overwrite, so both numbers are copied at once.
  return nobody == nullptr ? Identity{kNobody, kNobody} : Identity{nobody->pw_uid, nobody->pw_gid};
}

}  // namespace tool_test
