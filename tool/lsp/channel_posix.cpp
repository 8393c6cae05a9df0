/*
 * Feeds the server's queue from a blocking descriptor: each block read goes through one
 * FrameReader, kept for the whole loop, and the frames it yields are pushed as one batch.
 */
#include <unistd.h>

#include <cerrno>
#include <thread>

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
      std::vector<Event> frames;
      for (Frame& frame :
           read_frames(reader, std::string_view(block.data(), static_cast<std::size_t>(got)))) {
        frames.emplace_back(std::move(frame));
      }
      // A block may complete no frame; nothing is pushed then.
      if (!frames.empty()) {
        queue->push(std::move(frames));
      }
    }
  }).detach();
}

}  // namespace tool::lsp
