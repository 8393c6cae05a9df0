#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "tool/scan/file_outcome.h"
#include "tool/scan/stable_list.h"

namespace tool {

// The files the walk has found so far and what became of them. The walk adds files while
// the workers take them, so a file is read soon after it is found. Both go a batch at a time:
// with a warm cache a file costs one stat, and a lock and a wake-up for each would cost as much
// again. A file and its outcome keep their place while more are added.
class ScanQueue {
 public:
  // Few enough that the last files still spread over the threads.
  static constexpr std::size_t kTakenAtOnce = 8;

  // The files handed out by one take(), with where their outcomes go. Found while the lock is
  // held: the list's index may move while the walk adds files, its elements never do.
  struct Batch {
    std::array<std::pair<const FoundFile*, FileOutcome*>, kTakenAtOnce> files{};
    std::size_t size = 0;
  };

  // Hands out each file once, in the order found, a few at a time; nothing once the walk has
  // ended and every file is handed out. Waits while the walk goes on and no file is waiting.
  std::optional<Batch> take();

  // Returns how many files there are now.
  std::size_t add(std::vector<FoundFile>& found);

  // No file is added after this: the workers end once every file is handed out.
  void end_walk();

  // Only once every worker has finished.
  StableList<FoundFile>& files() { return files_; }

  const StableList<FoundFile>& files() const { return files_; }

  StableList<FileOutcome>& outcomes() { return outcomes_; }

  const StableList<FileOutcome>& outcomes() const { return outcomes_; }

 private:
  std::mutex mutex_;
  std::condition_variable added_;
  StableList<FoundFile> files_;
  StableList<FileOutcome> outcomes_;
  std::size_t next_ = 0;
  bool walk_ended_ = false;
};

}  // namespace tool
