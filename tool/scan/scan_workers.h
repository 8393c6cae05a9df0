#pragma once

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "tool/base/stage.h"
#include "tool/scan/project_files.h"
#include "tool/scan/scan_cache.h"
#include "tool/scan/scan_queue.h"

namespace tool {

// Threads that read the files of a queue until the walk has ended and the queue is empty.
class ScanWorkers {
 public:
  ScanWorkers(ScanQueue& queue, const ProjectFiles& project, const ScanCache* cache,
              const StageTable& stages)
      : queue_(queue), project_(project), cache_(cache), stages_(stages) {}

  ScanWorkers(const ScanWorkers&) = delete;
  ScanWorkers& operator=(const ScanWorkers&) = delete;

  ~ScanWorkers() { threads_.clear(); }

  // Starts one thread per core but the caller's, which joins in with work() after the walk.
  void start();

  bool started() const { return !threads_.empty(); }

  // Reads files until the walk has ended and none is left.
  void work();

  // Waits for the other threads, then rethrows the first exception a read threw.
  void finish();

 private:
  ScanQueue& queue_;
  const ProjectFiles& project_;
  const ScanCache* cache_;
  const StageTable& stages_;
  std::vector<std::jthread> threads_;
  std::mutex failure_mutex_;
  std::exception_ptr failure_;
};

}  // namespace tool
