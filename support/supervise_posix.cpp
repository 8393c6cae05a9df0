#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "support/captured_stream.h"
#include "support/pipe_holders.h"
#include "support/supervise.h"

namespace support {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kReadChunk = 64 * 1024;

// Without a pidfd (kernels before 5.3) an exit is noticed by asking this often.
constexpr milliseconds kExitPollInterval{20};

// A stopped tool sends nothing and its pidfd stays quiet; it is looked for this often.
constexpr milliseconds kStopPollInterval{100};

// Longer waits are taken in steps, so that poll()'s int of milliseconds holds them.
constexpr milliseconds kLongestPoll{std::chrono::hours(1)};

enum class Phase {
  kRunning,
  // The tool exited with its pipes still open; the leak grace runs.
  kExitedWithPipesOpen,
  // The tool ran past its limit and got SIGTERM; the kill grace runs.
  kTerminating,
};

// Whether `pid`, a child of ours, has ended; it stays a zombie, so its id (and that
// of its group) cannot name another process until it is waited for.
bool has_exited(pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    if (errno != EINTR) {
      // Nothing to watch: the wait that follows tells why.
      return true;
    }
  }
  return info.si_pid != 0;
}

// The signal that stopped `pid`, a child of ours, or 0 while it is not stopped. The
// stop stays to be waited for, like the exit in has_exited.
int stop_signal_of(pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOHANG | WNOWAIT) != 0) {
    if (errno != EINTR) {
      return 0;
    }
  }
  return info.si_pid != 0 && info.si_code == CLD_STOPPED ? info.si_status : 0;
}

// A descriptor that turns readable once `pid` has ended, or -1 when the kernel has
// none. Called by its number: glibc 2.36 declares pidfd_open without C linkage.
int open_exit_watch(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

class Supervisor {
 public:
  Supervisor(pid_t leader, FileDescriptor& out, FileDescriptor& err, std::optional<Seconds> limit,
             std::size_t output_limit, ToolOutput& output)
      : leader_(leader),
        pipes_{&out, &err},
        exit_watch_(open_exit_watch(leader)),
        watched_{{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}, {exit_watch_.get(), POLLIN, 0}},
        sinks_{CapturedStream(output.stdout, output_limit),
               CapturedStream(output.stderr, output_limit)} {
    if (limit) {
      deadline_ = Clock::now() + std::chrono::ceil<Clock::duration>(*limit);
    }
  }

  Supervision run() {
    while (!(exited_ && open_pipes_ == 0)) {
      if (deadline_ && Clock::now() >= *deadline_ && !deadline_passed()) {
        break;
      }
      if (::poll(watched_, 3, poll_timeout()) < 0 && errno != EINTR) {
        stop_reading(errno);
      }
      read_ready_pipes();
      notice_exit();
      notice_stop();
    }
    // Whatever the tool left in its group goes with it.
    ::kill(-leader_, SIGKILL);
    for (int i = 0; i < 2; ++i) {
      sinks_[i].finish();
      result_.captured[i] = {sinks_[i].total(), sinks_[i].was_cut(), sinks_[i].head_size()};
    }
    return result_;
  }

 private:
  int poll_timeout() const {
    milliseconds wait = kLongestPoll;
    if (deadline_) {
      const auto left = std::chrono::ceil<milliseconds>(*deadline_ - Clock::now());
      wait = std::clamp(left, milliseconds(0), kLongestPoll);
    }
    if (!exited_ && !exit_watch_.is_open()) {
      wait = std::min(wait, kExitPollInterval);
    }
    if (!exited_ && phase_ == Phase::kRunning) {
      wait = std::min(wait, kStopPollInterval);
    }
    return static_cast<int>(wait.count());
  }

  void read_ready_pipes() {
    for (int i = 0; i < 2; ++i) {
      if (watched_[i].fd < 0 || watched_[i].revents == 0) {
        continue;
      }
      const ssize_t got = ::read(watched_[i].fd, chunk_.get(), kReadChunk);
      if (got > 0) {
        sinks_[i].append(chunk_.get(), static_cast<std::size_t>(got));
      } else if (got == 0) {
        close_pipe(i);
      } else if (errno != EINTR && errno != EAGAIN) {
        stop_reading(errno);
      }
    }
  }

  // Closing our end as soon as we are done with it lets a tool still writing
  // there end with EPIPE.
  void close_pipe(int i) {
    if (watched_[i].fd >= 0) {
      watched_[i].fd = -1;  // poll() skips negative descriptors.
      pipes_[i]->reset();
      --open_pipes_;
    }
  }

  void stop_reading(int error) {
    if (result_.read_error == 0) {
      result_.read_error = error;
    }
    close_pipe(0);
    close_pipe(1);
  }

  void notice_exit() {
    const bool may_have_exited = !exit_watch_.is_open() || watched_[2].revents != 0;
    if (exited_ || !may_have_exited || !has_exited(leader_)) {
      return;
    }
    exited_ = true;
    watched_[2].fd = -1;
    if (phase_ == Phase::kRunning && open_pipes_ > 0) {
      phase_ = Phase::kExitedWithPipesOpen;
      deadline_ = Clock::now() + kLeakGrace;
    }
  }

  // A stopped tool never ends by itself: it is killed like one past its time limit,
  // at once, and its pipes get the kill grace to close.
  void notice_stop() {
    if (exited_ || phase_ != Phase::kRunning || Clock::now() < next_stop_check_) {
      return;
    }
    next_stop_check_ = Clock::now() + kStopPollInterval;
    const int signal_number = stop_signal_of(leader_);
    if (signal_number == 0) {
      return;
    }
    ::kill(-leader_, SIGKILL);
    phase_ = Phase::kTerminating;
    result_.ending = RunEnding::kStopped;
    result_.stop_signal = signal_number;
    deadline_ = Clock::now() + kKillGrace;
  }

  // Acts on a deadline that has passed; false when the supervision ends here.
  bool deadline_passed() {
    if (phase_ == Phase::kRunning) {
      ::kill(-leader_, SIGTERM);
      phase_ = Phase::kTerminating;
      result_.ending = RunEnding::kTimedOut;
      deadline_ = Clock::now() + kKillGrace;
      return true;
    }
    if (phase_ == Phase::kExitedWithPipesOpen) {
      result_.ending = RunEnding::kLeftOutputOpen;
    }
    ::kill(-leader_, SIGKILL);
    // A process that has left the group would keep holding them. Only pipes still
    // open are named: the number of one closed may name another run's by now.
    std::vector<int> open_ends;
    for (int i = 0; i < 2; ++i) {
      if (watched_[i].fd >= 0) {
        open_ends.push_back(watched_[i].fd);
      }
    }
    kill_pipe_writers(open_ends);
    close_pipe(0);
    close_pipe(1);
    return false;
  }

  pid_t leader_;
  FileDescriptor* pipes_[2];
  // Readable once the leader has exited; closed when the kernel has no pidfd.
  FileDescriptor exit_watch_;
  pollfd watched_[3];
  CapturedStream sinks_[2];
  // Left uninitialised: a read fills what is used, and most runs print far less.
  std::unique_ptr<char[]> chunk_ = std::make_unique_for_overwrite<char[]>(kReadChunk);
  int open_pipes_ = 2;
  bool exited_ = false;
  Phase phase_ = Phase::kRunning;
  std::optional<Clock::time_point> deadline_;
  // The first look comes after one interval: most runs have ended by then.
  Clock::time_point next_stop_check_ = Clock::now() + kStopPollInterval;
  Supervision result_;
};

}  // namespace

Supervision supervise(pid_t leader, FileDescriptor& out, FileDescriptor& err,
                      std::optional<Seconds> limit, std::size_t output_limit,
                      ToolOutput& output) {
  return Supervisor(leader, out, err, limit, output_limit, output).run();
}

}  // namespace support
