#pragma once

#include <sys/types.h>

#include <filesystem>
#include <vector>

namespace support::test {

// The process ids the scripted fake wrote to `pid_file`, one a line: its own and
// those of the processes it left behind. Empty when the file is missing.
std::vector<pid_t> pids_in(const std::filesystem::path& pid_file);

// Waits a moment for each of `pids` to be gone (a zombie counts as gone), and
// returns those still running; they are then sent SIGKILL, so that a failed test
// leaves nothing behind either.
std::vector<pid_t> still_running(const std::vector<pid_t>& pids);

}  // namespace support::test
