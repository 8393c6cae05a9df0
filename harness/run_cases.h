#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>

#include "harness/case.h"
#include "harness/result.h"

namespace harness {

// What the run loop reports, always on the thread that called run_cases.
class RunObserver {
 public:
  // Just before the case starts.
  virtual void case_started(const Case& entry) = 0;
  // Once per case still running `running_for` after it started.
  virtual void case_slow(const Case& entry, std::chrono::seconds running_for) = 0;
  // When the case has ended, in the order the cases end.
  virtual void case_finished(CaseResult result) = 0;

 protected:
  ~RunObserver() = default;
};

// How to run the selected cases.
struct RunPlan {
  // At most this many cases run at the same time; at least 1.
  std::size_t threads = 1;
  // Whether each case's output goes into its result (see run_one_case()).
  bool capture = true;
  // A case still running this long after its start is reported as slow.
  std::chrono::seconds slow_after{60};
  // --ensure-time: a case that passed but ran this long or longer fails instead.
  std::optional<std::chrono::nanoseconds> time_limit = std::nullopt;
  // --fail-fast: after the first failed case no case starts; the running ones are
  // waited for and reported.
  bool fail_fast = false;
};

// Runs every case of `cases`, in that order, on at most plan.threads worker threads,
// keeping at most plan.threads running and starting the next whenever one ends.
// A case's failure stops no other case, and only with plan.fail_fast keeps the next
// ones from starting. When the observer throws, no further
// case starts; the running ones are waited for and the exception goes on.
void run_cases(std::span<const Case> cases, const RunPlan& plan, RunObserver& observer);

}  // namespace harness
