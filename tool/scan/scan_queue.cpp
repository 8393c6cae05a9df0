/*
 * Passes found files from the walk to the threads that scan them, in batches under one mutex,
 * until the walk has ended and the queue is drained.
 */
#include "tool/scan/scan_queue.h"

namespace tool {

std::optional<ScanQueue::Batch> ScanQueue::take() {
  std::unique_lock lock(mutex_);
  added_.wait(lock, [&] { return next_ < files_.size() || walk_ended_; });
  if (next_ == files_.size()) {
    return std::nullopt;
  }
  Batch batch;
  for (; batch.size < kTakenAtOnce && next_ < files_.size(); ++batch.size, ++next_) {
    // These pointers are used after the lock is released, so files_ and outcomes_ must not move
    // their elements when add appends.
    batch.files[batch.size] = {&files_[next_], &outcomes_[next_]};
  }
  return batch;
}

std::size_t ScanQueue::add(std::vector<FoundFile>& found) {
  std::size_t count = 0;
  {
    const std::lock_guard lock(mutex_);
    for (auto& file : found) {
      files_.push_back(std::move(file));
      outcomes_.push_back(FileOutcome{});
    }
    count = files_.size();
  }
  found.clear();
  added_.notify_all();
  return count;
}

void ScanQueue::end_walk() {
  {
    const std::lock_guard lock(mutex_);
    walk_ended_ = true;
  }
  added_.notify_all();
}

}  // namespace tool
