#pragma once

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string>

namespace support {

// Starts `program` (a path, not searched for) with `arguments` after its own name as
// argv[0], in `directory`, with the inherited environment, standard input from
// /dev/null and standard output and error on the descriptors `out` and `err`. The
// child leads a session and a process group of its own, without a controlling
// terminal, starts with no signal blocked or ignored,
// as from a shell, and gets SIGKILL when the thread that started it ends: a suite
// killed outright takes its tools along. That holds because every run waits for its
// tool on the thread that started it (see run_program). Returns the child's id once
// it runs `program`. Throws std::runtime_error with the system's words when it cannot
// start: "working directory {directory}: {error}", "{program}: {error}".
pid_t spawn_tool(const std::string& program, std::span<const std::string> arguments,
                 const std::filesystem::path& directory, int out, int err);

}  // namespace support
