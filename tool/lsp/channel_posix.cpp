#include <unistd.h>

#include <cerrno>
#include <thread>

#include <nlohmann/json.hpp>

#include "tool/lsp/channel.h"

namespace tool::lsp {

void start_reading(int fd, std::shared_ptr<EventQueue> queue) {
  std::thread([fd, queue = std::move(queue)] {
    FrameReader reader;
    std::string block(64 * 1024, '\0');
    for (;;) {
      const ssize_t got = ::read(fd, block.data(), block.size());
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        queue->push({InputClosed{}});
        return;
      }
      reader.feed(std::string_view(block.data(), static_cast<std::size_t>(got)));
      std::vector<Event> frames;
      while (auto frame = reader.next()) {
        // A body that is no JSON may hold the next message, swallowed by a length that
        // claimed too much; the server answers it with a parse error.
        if (frame->error.empty() && !nlohmann::json::accept(frame->body)) {
          reader.recover(frame->body);
        }
        frames.emplace_back(std::move(*frame));
      }
      if (!frames.empty()) {
        queue->push(std::move(frames));
      }
    }
  }).detach();
}

}  // namespace tool::lsp
