/*
 * Runs a program through posix_spawnp and gathers its output and exit code. run_child makes two
 * pipes, describes the child's streams and directory as spawn actions, starts it, gives up its own
 * write ends, reads both pipes to their end and only then waits for the process. Waiting first
 * could hang, as a child blocked on a full pipe never exits.
 */
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "tool/gate/child_process.h"
#include "tool/scan/open_path.h"

extern char** environ;

namespace tool {

namespace {

struct Pipe {
  FileDescriptor read_end;
  FileDescriptor write_end;
};

Pipe make_pipe() {
  int ends[2] = {-1, -1};
  // Close-on-exec from the start, so that no other child inherits a write end and keeps
  // the reader waiting.
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error(fmt::format("cannot make a pipe: {}", std::strerror(errno)));
  }
  return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

// Spawn attributes and file actions, destroyed however the spawn goes.
struct SpawnSetup {
  posix_spawn_file_actions_t actions{};

  SpawnSetup() { ::posix_spawn_file_actions_init(&actions); }

  // A copy would destroy the same actions twice.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  ~SpawnSetup() { ::posix_spawn_file_actions_destroy(&actions); }
};

// Reads both pipes while the child runs: a child that fills one while we wait on the other
// would never end.
void read_both(int out, int err, ChildResult& result) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  char block[1 << 16];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::runtime_error(
          fmt::format("cannot read a child's output: {}", std::strerror(errno)));
    }
    for (int i = 0; i < 2; ++i) {
      // poll skips negative descriptors, so a finished pipe stays in the array at -1. A hang-up
      // also sets revents, and read then returns what is left or 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) {
        continue;
      }
      const ssize_t got = ::read(fds[i].fd, block, sizeof block);
      if (got > 0) {
        sinks[i]->append(block, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        // End of file and every read error but EINTR finish this pipe; what was read before is
        // kept.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// "NAME=value" entries: this process's variables that `changes` leave alone, then the
// changed ones that have a value.
std::vector<std::string> child_environment(const std::vector<EnvironmentChange>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    // "HOME=/root" gives "HOME"; an entry without "=" is taken whole, as find returns npos.
    const std::string_view name = text.substr(0, text.find('='));
    const bool changed =
        std::any_of(changes.begin(), changes.end(),
                    [&](const EnvironmentChange& change) { return change.name == name; });
    if (!changed) {
      entries.emplace_back(text);
    }
  }
  for (const auto& change : changes) {
    if (change.value) {
      entries.push_back(change.name + "=" + *change.value);
    }
  }
  return entries;
}

// The pointers borrow from `words`, which must outlive them unchanged.
std::vector<char*> null_terminated(const std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (const auto& word : words) {
    pointers.push_back(const_cast<char*>(word.c_str()));
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& directory,
                      const std::vector<EnvironmentChange>& changes, const ChildStreams& streams) {
  Pipe out = make_pipe();
  Pipe err = make_pipe();
  // The child performs these actions in the order they are added, so a relative input path is
  // opened before the directory changes. The duplicates on the standard descriptors lose
  // close-on-exec and survive into the program.
  SpawnSetup setup;
  ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, streams.input.c_str(), O_RDONLY,
                                     0);
  ::posix_spawn_file_actions_adddup2(
      &setup.actions, streams.output >= 0 ? streams.output : out.write_end.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&setup.actions, err.write_end.get(), STDERR_FILENO);
  // The child's own directory, set in the child: never chdir in a threaded process.
  ::posix_spawn_file_actions_addchdir_np(&setup.actions, directory.c_str());
  std::vector<char*> argv = null_terminated(arguments);
  // Kept in a named variable because envp points into its strings during the spawn.
  const std::vector<std::string> environment = child_environment(changes);
  std::vector<char*> envp = null_terminated(environment);
  pid_t pid = 0;
  const int failed =
      ::posix_spawnp(&pid, program.c_str(), &setup.actions, nullptr, argv.data(), envp.data());
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (failed != 0) {
    throw std::runtime_error(fmt::format("cannot run {}: {}", program, std::strerror(failed)));
  }
  // While this process held a write end, its reads would never see end of file. When
  // streams.output is given, the child has no copy of the out pipe either, so that pipe ends at
  // once and result.out stays empty.
  out.write_end = FileDescriptor();
  err.write_end = FileDescriptor();
  ChildResult result;
  try {
    read_both(out.read_end.get(), err.read_end.get(), result);
  } catch (...) {
    ::waitpid(pid, nullptr, 0);
    throw;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // After a signal there is no exit status, and exit_code stays absent.
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  }
  return result;
}

}  // namespace tool
