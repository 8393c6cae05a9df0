// The floor under the suite's run time: what any suite of these cases must do. It makes the
// same number of scratch projects as the suite (13, each a manifest and two tagged files in
// folders of their own), runs the program given on its command line the same number of times
// (17: four cases run the tool twice) with the suite's pipes (standard input from /dev/null,
// both outputs collected while it runs) on two threads, and checks nothing. With the static
// stand-in as the program, the suite's time over this one is what the suite itself costs.
//
//   suite_floor PROGRAM [ARGUMENT...]
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kCases = 13;
constexpr int kCasesRunTwice = 4;
constexpr int kThreads = 2;

void fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

void write_file(const std::string& path, const std::string& contents) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0 || ::write(file, contents.data(), contents.size()) < 0) {
    fail(path);
  }
  ::close(file);
}

std::string make_workspace(int number) {
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("qm-floor-" + std::to_string(::getpid()) + "-" + std::to_string(number)))
          .string();
  for (const std::string& directory : {path, path + "/src", path + "/docs"}) {
    if (::mkdir(directory.c_str(), 0700) != 0) {
      fail(directory);
    }
  }
  write_file(path + "/quillmark.toml",
             "[scan]\nroots = [\"docs\", \"src\"]\n\n[[requirements]]\nid = \"REQ-A-001\"\n"
             "required_stages = [\"doc\", \"impl\"]\n");
  write_file(path + "/src/code.rs", "// [impl->REQ-A-001]\nfn main() {}\n");
  write_file(path + "/docs/design.md", "# Design\n\n<!-- [doc->REQ-A-001] -->\n");
  return path;
}

// Runs `argv` in `directory` and collects both of its outputs, as the suite runs the tool.
void run(char** argv, const std::string& directory) {
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    fail("pipe");
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
    fail(argv[0]);
  }
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string collected[2];
  char chunk[65536];
  for (int open_streams = 2; open_streams > 0;) {
    ::poll(streams, 2, -1);
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd >= 0 && streams[i].revents != 0) {
        const ssize_t got = ::read(streams[i].fd, chunk, sizeof chunk);
        if (got > 0) {
          collected[i].append(chunk, static_cast<std::size_t>(got));
        } else {
          ::close(streams[i].fd);
          streams[i].fd = -1;
          --open_streams;
        }
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: suite_floor PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  std::atomic<int> next{0};
  const auto worker = [&] {
    for (int number = next++; number < kCases; number = next++) {
      const std::string workspace = make_workspace(number);
      for (int time = 0; time < (number < kCasesRunTwice ? 2 : 1); ++time) {
        run(argv + 1, workspace);
      }
    }
  };
  std::vector<std::jthread> threads;
  for (int i = 1; i < kThreads; ++i) {
    threads.emplace_back(worker);
  }
  worker();
  return 0;
}
