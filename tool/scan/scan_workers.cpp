/*
 * The threads from start() and the caller run the same loop in work(), and the first exception a
 * read throws is kept for finish() to rethrow while the loop goes on.
 */
#include "tool/scan/scan_workers.h"

#include "tool/base/usable_cores.h"

namespace tool {

void ScanWorkers::start() {
  const unsigned cores = usable_cores();
  for (unsigned i = 1; i < cores; ++i) {
    threads_.emplace_back([this] { work(); });
  }
}

void ScanWorkers::work() {
  while (const auto batch = queue_.take()) {
    for (std::size_t i = 0; i < batch->size; ++i) {
      const auto [file, outcome] = batch->files[i];
      try {
        *outcome = outcome_of(project_, *file, cache_, stages_);
      } catch (...) {
        const std::lock_guard lock(failure_mutex_);
        if (!failure_) {
          failure_ = std::current_exception();
        }
      }
    }
  }
}

void ScanWorkers::finish() {
  // Clearing joins each jthread, so failure_ is then read without its mutex.
  threads_.clear();
  if (failure_) {
    std::rethrow_exception(failure_);
  }
}

}  // namespace tool
