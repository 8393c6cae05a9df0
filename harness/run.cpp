#include "harness/run.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "harness/execute.h"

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
  std::thread worker;
};

// Joins the workers that are still running when run_cases leaves early: a case is
// never abandoned while the process goes on.
class Workers {
 public:
  ~Workers() {
    for (Running& running : all) {
      running.worker.join();
    }
  }

  std::vector<Running> all;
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
  Workers workers;
  // Room for every worker up front: push_back must not fail once a worker's thread
  // has started, or the joinable thread would be destroyed.
  workers.all.reserve(std::min(plan.threads, cases.size()));
  std::size_t next = 0;
  bool stopped = false;
  while ((!stopped && next < cases.size()) || !workers.all.empty()) {
    while (!stopped && next < cases.size() && workers.all.size() < plan.threads) {
      const Case& entry = cases[next];
      observer.case_started(entry);
      std::thread worker([&mailbox, &entry, next, capture = plan.capture] {
        mailbox.post(next, execute(entry, capture));
      });
      workers.all.push_back({next, Clock::now(), false, std::move(worker)});
      ++next;
    }
    if (auto finished = mailbox.wait_until(next_announcement(workers.all, plan.slow_after))) {
      const auto done = std::ranges::find(workers.all, finished->first, &Running::index);
      done->worker.join();
      workers.all.erase(done);
      CaseResult& result = finished->second;
      apply_time_limit(result, plan);
      stopped = stopped || (plan.fail_fast && result.outcome == Outcome::kFailed);
      observer.case_finished(std::move(result));
    }
    const Clock::time_point now = Clock::now();
    for (Running& running : workers.all) {
      if (!running.announced && now - running.started >= plan.slow_after) {
        running.announced = true;
        observer.case_slow(cases[running.index], plan.slow_after);
      }
    }
  }
}

}  // namespace harness
