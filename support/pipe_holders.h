#pragma once

#include <span>

namespace support {

// Sends SIGKILL to every other process that holds the writing end of a pipe whose
// reading end is one of `read_ends`: a process a tool started that left the tool's
// group (a session of its own, say) and kept the tool's output open. Found through
// /proc; where there is none, nothing is found. Processes of another user are left
// alone, as kill() would.
void kill_pipe_writers(std::span<const int> read_ends);

}  // namespace support
