#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "support/tool_groups.h"

namespace support {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The groups of the runs still going, kept without a lock: each thread that runs the
// tool owns one slot, added once and never removed, and holds at most one run in it at
// a time, since a run ends before its thread goes on.
class GroupRecord {
 public:
  pid_t start(const std::function<pid_t()>& spawn) {
    Slot& slot = own_slot();
    // A stop that comes while this spawn is under way waits for it to be recorded: either
    // this thread sees `stopping_`, or the stop sees `starting_` and waits.
    starting_.fetch_add(1);
    if (stopping_.load()) {
      starting_.fetch_sub(1);
      throw std::runtime_error("the suite is stopping");
    }
    pid_t leader = 0;
    try {
      leader = spawn();
    } catch (...) {
      starting_.fetch_sub(1);
      throw;
    }
    slot.leader.store(leader);
    starting_.fetch_sub(1);
    return leader;
  }

  void forget(pid_t leader) {
    for (Slot* slot = slots_.load(); slot != nullptr; slot = slot->next) {
      pid_t recorded = leader;
      if (slot->leader.compare_exchange_strong(recorded, 0)) {
        return;
      }
    }
  }

  bool stopping() const { return stopping_.load(); }

  // Stays stopping: no run starts after this.
  void kill_all() {
    stopping_.store(true);
    while (starting_.load() != 0) {
      std::this_thread::yield();
    }
    for (Slot* slot = slots_.load(); slot != nullptr; slot = slot->next) {
      if (const pid_t leader = slot->leader.load(); leader > 0) {
        ::kill(-leader, SIGKILL);
      }
    }
  }

 private:
  struct Slot {
    std::atomic<pid_t> leader{0};
    Slot* next = nullptr;
  };

  Slot& own_slot() {
    thread_local Slot* const slot = add_slot();
    return *slot;
  }

  // Slots live as long as the process, like the record: the stop may walk them at any time.
  Slot* add_slot() {
    auto* const slot = new Slot;
    slot->next = slots_.load();
    while (!slots_.compare_exchange_weak(slot->next, slot)) {
    }
    return slot;
  }

  std::atomic<bool> stopping_{false};
  std::atomic<int> starting_{0};
  std::atomic<Slot*> slots_{nullptr};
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

void wait_if_stopping() {
  if (!record().stopping()) {
    return;
  }
  // The stop signals stay blocked here; the stop's own thread ends the process.
  for (;;) {
    ::pause();
  }
}

void stop_tools_on_signals() {
  const sigset_t signals = stop_signals();
  if (const int error = ::pthread_sigmask(SIG_BLOCK, &signals, nullptr); error != 0) {
    throw std::system_error(error, std::generic_category(), "block the stop signals");
  }
  record();
  // Once the stop has killed the tools, the runs fail and the suite could end with its
  // own status before the stop's thread ends it by the signal.
  std::atexit(wait_if_stopping);
  std::thread(wait_for_stop, signals).detach();
}

}  // namespace support
