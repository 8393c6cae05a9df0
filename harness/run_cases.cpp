#include "harness/run_cases.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "harness/run_one_case.h"

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// Where workers leave their results for the runner's thread.
class Mailbox {
 public:
  void post(std::size_t index, CaseResult result) {
    {
      const std::lock_guard lock(mutex_);
      finished_.emplace_back(index, std::move(result));
    }
    arrived_.notify_one();
  }

  // The next result, or nothing when `deadline` passes first.
  std::optional<std::pair<std::size_t, CaseResult>> wait_until(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_until(lock, deadline, [&] { return !finished_.empty(); })) {
      return std::nullopt;
    }
    auto next = std::move(finished_.front());
    finished_.pop_front();
    return next;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::pair<std::size_t, CaseResult>> finished_;
};

struct Running {
  std::size_t index;
  Clock::time_point started;
  bool announced = false;
};

// Threads that run the cases handed to them, one at a time, and post each result to
// the mailbox. A thread is started only when every one started so far is busy, so a
// run starts no more threads than cases run at once: starting a thread per case costs
// more than some whole cases do.
class WorkerPool {
 public:
  WorkerPool(Mailbox& mailbox, bool capture) : mailbox_(mailbox), capture_(capture) {}

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // A case handed over is never abandoned: the threads run every case handed to them
  // and are joined before the process goes on.
  ~WorkerPool() {
    {
      const std::lock_guard lock(mutex_);
      closed_ = true;
    }
    handed_.notify_all();
    for (std::thread& thread : threads_) {
      thread.join();
    }
  }

  // Has `entry` run on an idle thread, or on a new one when none is idle.
  void hand(std::size_t index, const Case& entry) {
    {
      const std::lock_guard lock(mutex_);
      pending_.emplace_back(index, &entry);
      if (idle_ > 0) {
        --idle_;
        handed_.notify_one();
        return;
      }
    }
    try {
      threads_.emplace_back([this] { work(); });
    } catch (...) {
      // The case was announced but never runs, as when its own thread could not start.
      const std::lock_guard lock(mutex_);
      pending_.pop_back();
      throw;
    }
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    while (true) {
      handed_.wait(lock, [&] { return closed_ || !pending_.empty(); });
      if (pending_.empty()) {
        return;
      }
      const auto [index, entry] = pending_.front();
      pending_.pop_front();
      lock.unlock();
      CaseResult result = run_one_case(*entry, capture_);
      lock.lock();
      // Idle before the result is posted: the runner hands the next case as soon as it
      // sees one, and must find this thread free rather than start another.
      ++idle_;
      lock.unlock();
      mailbox_.post(index, std::move(result));
      lock.lock();
    }
  }

  Mailbox& mailbox_;
  const bool capture_;
  std::mutex mutex_;
  std::condition_variable handed_;
  std::deque<std::pair<std::size_t, const Case*>> pending_;
  std::size_t idle_ = 0;
  bool closed_ = false;
  std::vector<std::thread> threads_;
};

// When the next slow case is due to be announced; an hour at most from now, so no
// clock arithmetic runs near the end of the clock's range.
Clock::time_point next_announcement(const std::vector<Running>& running,
                                    std::chrono::seconds slow_after) {
  Clock::time_point earliest = Clock::now() + std::chrono::hours(1);
  for (const Running& each : running) {
    if (!each.announced) {
      earliest = std::min(earliest, each.started + slow_after);
    }
  }
  return earliest;
}

// A case that passed but took its time limit or longer fails on its time.
void apply_time_limit(CaseResult& result, const RunPlan& plan) {
  if (plan.time_limit && result.outcome == Outcome::kOk && result.duration >= *plan.time_limit) {
    result.outcome = Outcome::kFailed;
    result.time_limit_exceeded = true;
  }
}

}  // namespace

void run_cases(std::span<const Case> cases, const RunPlan& plan, RunObserver& observer) {
  // Declared before the workers: they post into it until they are joined.
  Mailbox mailbox;
  WorkerPool workers(mailbox, plan.capture);
  std::vector<Running> running;
  running.reserve(std::min(plan.threads, cases.size()));
  std::size_t next = 0;
  bool stopped = false;
  while ((!stopped && next < cases.size()) || !running.empty()) {
    while (!stopped && next < cases.size() && running.size() < plan.threads) {
      const Case& entry = cases[next];
      observer.case_started(entry);
      workers.hand(next, entry);
      running.push_back({next, Clock::now(), false});
      ++next;
    }
    if (auto finished = mailbox.wait_until(next_announcement(running, plan.slow_after))) {
      running.erase(std::ranges::find(running, finished->first, &Running::index));
      CaseResult& result = finished->second;
      apply_time_limit(result, plan);
      stopped = stopped || (plan.fail_fast && result.outcome == Outcome::kFailed);
      observer.case_finished(std::move(result));
    }
    const Clock::time_point now = Clock::now();
    for (Running& each : running) {
      if (!each.announced && now - each.started >= plan.slow_after) {
        each.announced = true;
        observer.case_slow(cases[each.index], plan.slow_after);
      }
    }
  }
}

}  // namespace harness
