#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>

#include "support/file_descriptor.h"
#include "support/process.h"
#include "support/tool_time_limit.h"

namespace support {

// How long the pipes of a tool that has exited may stay open: past this a process
// it started holds them, and its group is stopped.
inline constexpr std::chrono::seconds kLeakGrace{1};

// How long a tool past its time limit has between SIGTERM and SIGKILL.
inline constexpr std::chrono::seconds kKillGrace{2};

// How a supervised run ended.
enum class RunEnding {
  // The tool exited and its pipes closed.
  kFinished,
  // The tool exited, but its pipes were still open kLeakGrace later; its group
  // got SIGKILL.
  kLeftOutputOpen,
  // The tool ran past its limit; its group got SIGTERM, and SIGKILL kKillGrace
  // later when the tool or its pipes were still there.
  kTimedOut,
  // The tool stopped (by SIGSTOP, or SIGTTIN reading a terminal, say) and could
  // never have finished; its group got SIGKILL.
  kStopped,
};

// How much of one output stream was kept.
struct Capture {
  // Every byte the stream carried.
  std::size_t total = 0;
  // Past the limit only the stream's first `head` bytes and its last bytes are kept.
  bool cut = false;
  std::size_t head = 0;
};

struct Supervision {
  RunEnding ending = RunEnding::kFinished;
  // The errno that stopped the reading of the pipes, or 0.
  int read_error = 0;
  // With kStopped, the signal that stopped the tool.
  int stop_signal = 0;
  // Standard output, then standard error.
  Capture captured[2];
};

// Reads `out` and `err`, the reading ends of the tool's pipes, into `output` (each
// stream kept whole up to `output_limit` bytes, past it cut to its head and tail) while
// `leader`, the leader of a process group of its own, runs, until it has exited and
// both pipes have ended, or one of the endings above stops it; each end is closed
// once done with. Reads both at once, so that a tool that fills one pipe while
// nobody reads it is never blocked. On return `leader` has exited or has been sent
// SIGKILL, and is not yet waited for; whatever is left of its group has been sent
// SIGKILL, and so has, when a run was stopped with its pipes still open, every
// process outside the group that holds them.
Supervision supervise(pid_t leader, FileDescriptor& out, FileDescriptor& err,
                      std::optional<Seconds> limit, std::size_t output_limit,
                      ToolOutput& output);

}  // namespace support
