#pragma once

#include <sys/types.h>

#include <functional>

namespace support {

// Every run of the tool starts it in a process group of its own. The groups of
// the runs still going are kept here, so that a suite stopped by a signal can end
// them before it ends itself.

// Calls `spawn`, which starts a process as the leader of a new group and returns
// its id, and records that group, as one step: a stop of the suite sees either no
// process or a recorded group. Throws std::runtime_error, without calling `spawn`,
// once the suite is stopping.
pid_t start_recorded_group(const std::function<pid_t()>& spawn);

// Takes the group led by `leader` off the record; call it before the leader is
// waited for, while its id cannot name another process yet.
void forget_group(pid_t leader);

// While a stop by signal is under way, never returns: the stop ends the process by its
// signal, and a run whose tool it killed reports nothing in the meantime.
void wait_if_stopping();

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread and starts a thread that
// waits for them. Call it first in main, before any other thread starts, so that
// every thread inherits the mask and none is interrupted by them. On one of them,
// the process group of every run still going gets SIGKILL, and then the process
// ends by that same signal, so that its caller sees how it ended. Throws
// std::system_error when the thread cannot be started.
void stop_tools_on_signals();

}  // namespace support
