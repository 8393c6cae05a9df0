#pragma once

#include <memory>
#include <string_view>

#include "tool/base/write_all.h"
#include "tool/lsp/events.h"

namespace tool::lsp {

// Reads `fd` on a thread of its own until its end, cutting it into frames for `queue`, and
// pushes InputClosed at the end or on a read error. The thread is detached: it may still
// wait in read() when the server exits, and the queue it holds outlives the server.
void start_reading(int fd, std::shared_ptr<EventQueue> queue);

// The server writes its messages with write_all, false when the reader is gone (EPIPE).
using tool::write_all;

}  // namespace tool::lsp
