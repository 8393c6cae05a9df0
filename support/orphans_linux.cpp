#include "support/orphans.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace support {

namespace {

std::atomic<bool> adopting{false};

// The children that runs started and have not waited for yet. Spawns share
// `spawning` among themselves and a sweep takes it alone, so a child is on the record
// before any sweep can see it, and runs still start at once.
struct ToolChildren {
  std::shared_mutex spawning;
  std::mutex lock;
  std::set<pid_t> running;

  bool is_running(pid_t child) {
    const std::lock_guard guard(lock);
    return running.contains(child);
  }

  bool none_running() {
    const std::lock_guard guard(lock);
    return running.empty();
  }
};

ToolChildren& tool_children() {
  static ToolChildren* const children = new ToolChildren;
  return *children;
}

// The whole of a small file, or nothing when it cannot be read. Opened close-on-exec,
// as every descriptor of the suite: another thread may be starting a tool meanwhile.
std::string read_small_file(const char* path) {
  std::string text;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return text;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  return text;
}

// The children of `thread` of this process.
void add_children_of(const std::string& thread, std::vector<pid_t>& children) {
  std::istringstream list(read_small_file(("/proc/self/task/" + thread + "/children").c_str()));
  pid_t child = 0;
  while (list >> child) {
    children.push_back(child);
  }
}

// The orphans this process may have been given, among other children. An orphan goes
// to the first thread of the subreaper that is not exiting, the main thread while it
// lives, which is where a run looks: one file, not one per thread. As the process
// exits, every thread's children are looked at.
std::vector<pid_t> children_that_may_be_orphans(bool every_thread) {
  std::vector<pid_t> children;
  if (!every_thread) {
    add_children_of(std::to_string(::getpid()), children);
    return children;
  }
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    add_children_of(task.path().filename().string(), children);
  }
  return children;
}

void end(pid_t child) {
  ::kill(child, SIGKILL);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}


// Whether `child`, an orphan, is to be ended now. What stayed in the session of the
// run's tool is the run's own, whatever group it moved to. A process that left for a
// session of its own can be told apart from those of runs still going only by when it
// started, so it is ended only once no other run goes on, and at the latest when the
// suite ends.
bool left_by(pid_t child, pid_t leader, std::uint64_t since, bool others_running) {
  if (::getsid(child) == leader || ::getpgid(child) == leader) {
    return true;
  }
  return !others_running && start_time_of(child) >= since;
}

// Ends the orphans for which `chosen` holds, and what those leave, until none is left.
template <class Chosen>
int end_orphans(bool every_thread, Chosen chosen) {
  if (!adopting.load()) {
    return 0;
  }
  ToolChildren& children = tool_children();
  const std::unique_lock sweeping(children.spawning);
  int ended = 0;
  // What an ended orphan started comes to us as it ends: the next round finds it.
  for (bool found = true; found;) {
    found = false;
    for (const pid_t child : children_that_may_be_orphans(every_thread)) {
      if (children.is_running(child) || !chosen(child, children.none_running())) {
        continue;
      }
      end(child);
      ++ended;
      found = true;
    }
  }
  return ended;
}

void end_every_orphan() {
  end_orphans(true, [](pid_t, bool) { return true; });
}

}  // namespace

void adopt_orphaned_tools() {
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    throw std::system_error(errno, std::generic_category(), "become the subreaper of the tools");
  }
  adopting.store(true);
  std::atexit(end_every_orphan);
}

bool adopting_orphans() {
  return adopting.load();
}

pid_t spawn_tool_child(const std::function<pid_t()>& spawn) {
  ToolChildren& children = tool_children();
  const std::shared_lock spawning(children.spawning);
  const pid_t child = spawn();
  const std::lock_guard guard(children.lock);
  children.running.insert(child);
  return child;
}

void reaped_tool(pid_t child) {
  ToolChildren& children = tool_children();
  const std::lock_guard guard(children.lock);
  children.running.erase(child);
}

int end_orphans_of(pid_t leader, std::uint64_t since) {
  return end_orphans(false, [&](pid_t child, bool none_running) {
    return left_by(child, leader, since, !none_running);
  });
}

std::uint64_t start_time_of(pid_t pid) {
  const std::string stat = read_small_file(("/proc/" + std::to_string(pid) + "/stat").c_str());
  // The name in parentheses may hold blanks and parentheses; the fields after the
  // last ')' are plain: state is the 3rd field, the start time the 22nd.
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) {
    return 0;
  }
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  for (int number = 3; number < 22 && fields >> field; ++number) {
  }
  std::uint64_t start = 0;
  return fields >> start ? start : 0;
}

}  // namespace support
