#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

namespace support {

// A tool that daemonises (forks, leaves its group with setsid, closes its pipes) is
// out of reach of its group's SIGKILL. Once the suite is the subreaper of its tools,
// such a process becomes the suite's child when its parent ends, and the run that
// ends next ends it too.

// Makes this process the subreaper of every process it starts, and ends whatever is
// left of them as it exits. Call it in main.
// Throws std::system_error when the system refuses.
void adopt_orphaned_tools();

// Whether adopt_orphaned_tools() has been called: only then is there anything to end.
bool adopting_orphans();

// Calls `spawn`, which starts a child and returns its id, with the child known as a
// run's own until reaped_tool(id): the ending of orphans never takes it.
pid_t spawn_tool_child(const std::function<pid_t()>& spawn);

// Forgets a child of spawn_tool_child once it has been waited for.
void reaped_tool(pid_t child);

// When this process adopts orphans: kills (by SIGKILL) and waits for what the run
// whose tool `leader` started at `since` (its start_time_of()) left behind, and then
// for what those leave, until none is left. A run calls it once its tool has been
// waited for. What stayed in the tool's session is ended at once; what left for a
// session of its own cannot be told from another run's while one goes on, and is
// ended by the last run to end, or as the suite exits. Returns how many it ended.
int end_orphans_of(pid_t leader, std::uint64_t since);

// When `pid` started, in the system's clock ticks since boot; 0 when not known.
std::uint64_t start_time_of(pid_t pid);

}  // namespace support
