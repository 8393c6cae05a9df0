#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "harness/check.h"
#include "harness/failure_notes.h"
#include "harness/fatal_error.h"
#include "support/exit_description.h"
#include "support/file_descriptor.h"
#include "support/orphans.h"
#include "support/process.h"
#include "support/shell_command.h"
#include "support/spawn.h"
#include "support/supervise.h"
#include "support/text.h"
#include "support/tool_groups.h"
#include "support/tool_output_limit.h"
#include "support/tool_path.h"
#include "support/tool_time_limit.h"

namespace support {
namespace {

using harness::SourceLocation;

[[noreturn]] void fail_run(std::string_view description, SourceLocation where) {
  harness::fail(fmt::format("run binary: {}", description), where);
}

std::string error_text(int error) {
  return std::strerror(error);
}

struct Pipe {
  FileDescriptor read_end;
  FileDescriptor write_end;
};

Pipe make_pipe(SourceLocation where) {
  int ends[2] = {-1, -1};
  // Close-on-exec from the start: another thread may spawn a child before ours
  // is started, and a child that inherits our write end keeps our reader
  // waiting until that child ends.
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    fail_run(fmt::format("create pipe: {}", error_text(errno)), where);
  }
  return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

std::string absolute_executable(const std::string& executable) {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(executable, error);
  return error ? executable : absolute.string();
}

pid_t start(const std::string& executable, std::span<const std::string> arguments,
            const std::filesystem::path& working_directory, const Pipe& out, const Pipe& err) {
  return spawn_tool_child([&] {
    return spawn_tool(executable, arguments, working_directory, out.write_end.get(),
                      err.write_end.get());
  });
}

// Returns the wait status, or fails when the child cannot be waited for.
int wait_for(pid_t pid, const std::string& executable, SourceLocation where) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      const int error = errno;
      reaped_tool(pid);
      fail_run(fmt::format("wait for {}: {}", executable, error_text(error)), where);
    }
  }
  reaped_tool(pid);
  return status;
}

std::optional<Seconds> time_limit(SourceLocation where) {
  try {
    return tool_time_limit();
  } catch (const harness::FatalError& error) {
    fail_run(error.message, where);
  }
}

std::size_t output_limit(SourceLocation where) {
  try {
    return tool_output_limit();
  } catch (const harness::FatalError& error) {
    fail_run(error.message, where);
  }
}

// Starts the tool as the leader of a new process group, on the record of the
// groups that a stop of the suite ends.
pid_t start_in_group(const std::string& executable, std::span<const std::string> arguments,
                     const std::filesystem::path& working_directory, const Pipe& out,
                     const Pipe& err, SourceLocation where) {
  try {
    return start_recorded_group(
        [&] { return start(executable, arguments, working_directory, out, err); });
  } catch (const std::runtime_error& error) {
    fail_run(error.what(), where);
  }
}

std::string describe_end(int status) {
  if (WIFSIGNALED(status)) {
    return fmt::format("was ended by {}", describe_signal(WTERMSIG(status)));
  }
  return fmt::format("exited with status {}", WEXITSTATUS(status));
}

// The exit code, or the signal that ended the process and whether it dumped core.
void record_ending(int status, ToolOutput& output) {
  if (WIFEXITED(status)) {
    output.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    output.signal = WTERMSIG(status);
    output.core_dumped = WCOREDUMP(status);
  }
}

// Names the tool as a user calls it, "quillmark", not by its whole path.
std::string tool_name(const std::string& program) {
  return std::filesystem::path(program).filename().string();
}

void fail_unless_finished(RunEnding ending, const std::string& program, int status,
                          std::optional<Seconds> limit, const Supervision& supervision,
                          const ToolOutput& output, SourceLocation where) {
  switch (ending) {
    case RunEnding::kFinished:
      return;
    case RunEnding::kLeftOutputOpen:
      harness::fail(fmt::format("{} {} but left a process holding its output open; stopped it. "
                                "stdout={} stderr={}",
                                tool_name(program), describe_end(status), shown_form(output.stdout),
                                shown_form(output.stderr)),
                    where);
    case RunEnding::kTimedOut:
      harness::fail(fmt::format("{} did not finish within {}s and was stopped; stdout so far={} "
                                "stderr so far={}",
                                tool_name(program), limit.value_or(Seconds(0)).count(),
                                shown_form(output.stdout), shown_form(output.stderr)),
                    where);
    case RunEnding::kStopped:
      harness::fail(fmt::format("{} was stopped by {} and could never have finished; killed it. "
                                "stdout so far={} stderr so far={}",
                                tool_name(program), describe_signal(supervision.stop_signal),
                                shown_form(output.stdout), shown_form(output.stderr)),
                    where);
  }
}

// "{head}[... N bytes cut ...]{tail}" for a stream cut to its ends, else the whole.
std::string shown_capture(const std::string& stream, const Capture& capture) {
  if (!capture.cut) {
    return shown_form(stream);
  }
  return fmt::format("{}[... {} bytes cut ...]{}", shown_form(stream.substr(0, capture.head)),
                     capture.total - stream.size(), shown_form(stream.substr(capture.head)));
}

// A run whose output passed the limit fails: what the case would check is gone.
void fail_if_cut(const std::string& program, std::size_t limit, const Supervision& supervision,
                 const ToolOutput& output, SourceLocation where) {
  const Capture& out = supervision.captured[0];
  const Capture& err = supervision.captured[1];
  if (!out.cut && !err.cut) {
    return;
  }
  std::string sizes;
  for (const auto& [name, capture] : {std::pair{"stdout", out}, std::pair{"stderr", err}}) {
    if (capture.cut) {
      sizes += fmt::format("{}{} bytes on {}", sizes.empty() ? "" : " and ", capture.total, name);
    }
  }
  harness::fail(fmt::format("{} wrote {}, more than the {} bytes a stream may hold ({}); kept "
                            "the head and tail of each. stdout={} stderr={}",
                            tool_name(program), sizes, limit, kToolOutputLimitVariable,
                            shown_capture(output.stdout, out), shown_capture(output.stderr, err)),
                where);
}

}  // namespace

ToolOutput run_program(const std::string& executable, std::span<const std::string> arguments,
                       const std::filesystem::path& working_directory, SourceLocation where) {
  const std::optional<Seconds> limit = time_limit(where);
  const std::size_t stream_limit = output_limit(where);
  // The child resolves a relative path after it has changed directory; the
  // caller means one relative to its own.
  const std::string program = absolute_executable(executable);
  harness::note_for_failures("command", shell_command(working_directory, program, arguments));
  Pipe out = make_pipe(where);
  Pipe err = make_pipe(where);
  const pid_t pid = start_in_group(program, arguments, working_directory, out, err, where);
  // Read while the tool cannot yet have been waited for: its id names it alone.
  const std::uint64_t started = adopting_orphans() ? start_time_of(pid) : 0;
  // Only the child may hold the write ends, or the reads never see their end.
  out.write_end.reset();
  err.write_end.reset();
  ToolOutput output;
  Supervision supervision;
  try {
    supervision = supervise(pid, out.read_end, err.read_end, limit, stream_limit, output);
  } catch (...) {
    // Out of memory, say: the run ends here, and its tool with it.
    ::kill(-pid, SIGKILL);
    forget_group(pid);
    ::waitpid(pid, nullptr, 0);
    reaped_tool(pid);
    throw;
  }
  // Before the wait: until then the group's id cannot name another process.
  forget_group(pid);
  const int status = wait_for(pid, program, where);
  end_orphans_of(pid, started);
  wait_if_stopping();
  if (supervision.read_error != 0) {
    fail_run(fmt::format("read the output of {}: {}", program, error_text(supervision.read_error)),
             where);
  }
  fail_unless_finished(supervision.ending, program, status, limit, supervision, output, where);
  fail_if_cut(program, stream_limit, supervision, output, where);
  record_ending(status, output);
  output.command_name = tool_name(program);
  if (!arguments.empty()) {
    output.command_name += " " + arguments.front();
  }
  return output;
}

ToolOutput run_tool(const std::filesystem::path& workspace,
                    std::initializer_list<std::string_view> arguments, SourceLocation where) {
  const std::vector<std::string> owned(arguments.begin(), arguments.end());
  return run_program(tool_path(), owned, workspace, where);
}

}  // namespace support
