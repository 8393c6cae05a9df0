#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tool/lsp/framing.h"
#include "tool/scan/scan.h"

namespace tool::lsp {

// Standard input reached its end: the client is gone.
struct InputClosed {};

// A whole scan of the project, run in the background, has ended.
struct ScanFinished {
  // Which scan this was; only the latest one started counts.
  std::uint64_t generation = 0;
  // Empty when the scan failed, and `error` says why.
  std::optional<ScanResult> result;
  std::string error;
  std::chrono::milliseconds took{0};
};

using Event = std::variant<Frame, InputClosed, ScanFinished>;

// What the threads that read the input and scan the project hand to the one thread that
// keeps the server's state, in the order they happened.
class EventQueue {
 public:
  // Adds `events` at once, so that a request and its cancellation read in one piece arrive
  // together.
  void push(std::vector<Event> events) {
    {
      const std::lock_guard lock(mutex_);
      for (Event& event : events) {
        events_.push_back(std::move(event));
      }
    }
    ready_.notify_one();
  }

  // Waits for events and takes all there are.
  std::vector<Event> take() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !events_.empty(); });
    std::vector<Event> taken(std::make_move_iterator(events_.begin()),
                             std::make_move_iterator(events_.end()));
    events_.clear();
    return taken;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Event> events_;
};

}  // namespace tool::lsp
