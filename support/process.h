#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "harness/source_location.h"

namespace support {

// What one run of a program left behind. The members are named after the streams
// they hold; glibc defines stdout and stderr as macros that expand to themselves,
// so the names are safe here.
struct ToolOutput {
  // Absent when the process was ended by a signal.
  std::optional<std::int32_t> exit_code = {};
  // Every byte the program wrote to standard output, unchanged.
  std::string stdout = {};
  // Every byte the program wrote to standard error, unchanged.
  std::string stderr = {};
  // The signal that ended the process when it ended by one, else 0.
  int signal = 0;
  // The process dumped core as `signal` ended it.
  bool core_dumped = false;
  // What ran, as a user names it: the program's file name and its first argument,
  // "quillmark check"; empty when not known. The exit checks' failures begin with it.
  std::string command_name = {};
};

// Runs `executable` with exactly `arguments` (no shell) in `working_directory`, with
// the inherited environment and standard input from /dev/null, as the leader of a
// session and process group of its own, without a controlling terminal; collects
// both output streams while it runs (each up to ISSUES_TOOL_OUTPUT_LIMIT) and waits
// for it, without a time limit unless ISSUES_TOOL_TIMEOUT sets one. A program that
// cannot be started, read or waited for fails the case with "run binary: {error}";
// a missing executable or working directory is named there. A relative
// `executable` is taken from the caller's working directory, not from
// `working_directory`.
//
// Every failure of the calling case from here on ends with the run's command line, as
// a shell takes it: "command: cd '{directory}' && '{executable}' {arguments}".
//
// The run waits for the program, not for what it leaves behind: when its output is
// still open a second after it exited, a process it started holds it, and the case
// fails with "{name} exited with status {} but left a process holding its output
// open; stopped it. stdout={} stderr={}". Past the time limit the group gets
// SIGTERM, SIGKILL two seconds later, and the case fails with "{name} did not
// finish within {}s and was stopped; stdout so far={} stderr so far={}". A program
// that stops (by SIGSTOP, say) is killed at once: "{name} was stopped by {signal} and
// could never have finished; killed it. stdout so far={} stderr so far={}". Output
// past the limit fails the case with "{name} wrote {N} bytes on stdout, more than
// the {limit} bytes a stream may hold (ISSUES_TOOL_OUTPUT_LIMIT); kept the head and
// tail of each. stdout={} stderr={}". Either way, and also after a run that ends
// well, nothing of the program's group is left, nor, once the suite has called
// adopt_orphaned_tools(), of its session (see support/orphans.h).
//
// A suite that ends in the middle of a run, even by SIGKILL, takes the program along:
// it gets SIGKILL as a parent-death signal. The kernel sends that when the thread that
// started it ends, and the calling thread waits here until the program has ended, so
// the thread always outlives it. What the program started itself is out of reach once
// the suite is killed outright.
ToolOutput run_program(const std::string& executable, std::span<const std::string> arguments,
                       const std::filesystem::path& working_directory,
                       harness::SourceLocation where = harness::SourceLocation::current());

// Runs the tool at tool_path() in `workspace` with `arguments`.
ToolOutput run_tool(const std::filesystem::path& workspace,
                    std::initializer_list<std::string_view> arguments,
                    harness::SourceLocation where = harness::SourceLocation::current());

}  // namespace support
