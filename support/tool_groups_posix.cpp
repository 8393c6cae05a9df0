#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "support/tool_groups.h"

namespace support {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

class GroupRecord {
 public:
  pid_t start(const std::function<pid_t()>& spawn) {
    const std::lock_guard lock(mutex_);
    if (stopping_) {
      throw std::runtime_error("the suite is stopping");
    }
    const pid_t leader = spawn();
    leaders_.push_back(leader);
    return leader;
  }

  void forget(pid_t leader) {
    const std::lock_guard lock(mutex_);
    std::erase(leaders_, leader);
  }

  // Stays stopping: no run starts after this.
  void kill_all() {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const pid_t leader : leaders_) {
      ::kill(-leader, SIGKILL);
    }
  }

 private:
  std::mutex mutex_;
  bool stopping_ = false;
  std::vector<pid_t> leaders_;
};

// Never destroyed: the signal thread may use it while the process runs its exit
// handlers.
GroupRecord& record() {
  static GroupRecord* const groups = new GroupRecord;
  return *groups;
}

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kStopSignals) {
    sigaddset(&set, signal_number);
  }
  return set;
}

// Ends the process by `signal_number` with its default action. The signal is
// blocked in this thread, so raising it leaves it pending until it is unblocked.
[[noreturn]] void end_by(int signal_number) {
  struct sigaction default_action {};

  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  // Only reached when the default action does not end a process here.
  ::_exit(128 + signal_number);
}

// sigwait takes the signals as plain values on an ordinary thread: no handler
// runs, so nothing here needs to be async-signal-safe.
void wait_for_stop(sigset_t signals) {
  int signal_number = 0;
  while (::sigwait(&signals, &signal_number) != 0) {
  }
  record().kill_all();
  end_by(signal_number);
}

}  // namespace

pid_t start_recorded_group(const std::function<pid_t()>& spawn) {
  return record().start(spawn);
}

void forget_group(pid_t leader) {
  record().forget(leader);
}

void stop_tools_on_signals() {
  const sigset_t signals = stop_signals();
  if (const int error = ::pthread_sigmask(SIG_BLOCK, &signals, nullptr); error != 0) {
    throw std::system_error(error, std::generic_category(), "block the stop signals");
  }
  record();
  std::thread(wait_for_stop, signals).detach();
}

}  // namespace support
