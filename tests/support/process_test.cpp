/*
 * Checks run_program() from outside, mostly by running a fake tool whose JSON script tells it what
 * to print, how to end and what processes to leave behind. The first tests cover what a successful
 * call hands over: exit status, streams, arguments, directory and descriptors. The later ones
 * cover processes that outlive the tool and runs that must fail, where failure_of() catches the
 * harness::Failure and its whole message is compared. Limits are read from environment variables,
 * so tests that need one set it in this process before the run.
 */
#include "support/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "harness/failure_notes.h"
#include "support/orphans.h"
#include "support/workspace.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_tool.h"
#include "tests/support/leftovers.h"
#include "tests/support/scoped_environment.h"

namespace support {
namespace {

namespace fs = std::filesystem;
using test::failure_of;
using test::kFakeQuillmark;
using test::run_fake;

TEST(RunProgram, ReturnsTheExitCodeAndBothStreamsUnchanged) {
  struct Row {
    std::string_view name;
    std::string_view script;
    // Empty when a signal ended the tool; `signal` then holds its number, and is 0 after an
    // ordinary exit.
    std::optional<std::int32_t> exit_code;
    std::string out;
    std::string err;
    int signal = 0;
  };

  // An exit code other than 0 is a result here, not a failure of the run. The raw bytes include a
  // NUL, so that expected string is built with its length, 4; from the literal alone it would stop
  // after the first byte.
  const Row rows[] = {
      {"silent success", R"([{"args": "*"}])", 0, "", ""},
      {"exit 2", R"([{"args": "*", "stdout": "out\n", "stderr": "err\n", "exit": 2}])", 2, "out\n",
       "err\n"},
      {"exit 255", R"([{"args": "*", "exit": 255}])", 255, "", ""},
      {"killed", R"([{"args": "*", "stdout": "partial", "signal": 9}])", std::nullopt, "partial",
       "", 9},
      {"terminated", R"([{"args": "*", "signal": 15}])", std::nullopt, "", "", 15},
      {"raw bytes", R"([{"args": "*", "stdout_hex": "ff00fe0a", "stderr_hex": "0d0aff"}])", 0,
       std::string("\xFF\0\xFE\n", 4), "\r\n\xFF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ToolOutput output = run_fake(make_workspace(), row.script, {"check", "--json"});
    EXPECT_EQ(output.exit_code, row.exit_code);
    EXPECT_EQ(output.stdout, row.out);
    EXPECT_EQ(output.stderr, row.err);
    EXPECT_EQ(output.signal, row.signal);
    EXPECT_FALSE(output.core_dumped);
    // The name is the file name of the program and its first argument; the `--json` that was
    // passed as well does not appear.
    EXPECT_EQ(output.command_name, "fake_quillmark check");
  }
}

// Whatever check of the case fails next shows where it worked and what it ran, as a
// line to paste into a shell.
TEST(RunProgram, NotesItsWorkspaceAndCommandForTheCasesFailures) {
  // Notes outlive the run that made them. They are dropped first so that only this run's are
  // compared, and again at the end so that they do not turn up in another test's failure.
  harness::forget_failure_notes();
  const fs::path workspace = make_workspace();
  run_fake(workspace, R"([{"args": "*"}])", {"check", "--ids", "REQ A", "it's", ""});
  // Only arguments that need quotes get them: `check` and `--ids` stay bare, the space in `REQ A`
  // calls for quotes, the apostrophe is closed, escaped and reopened, and the empty argument
  // becomes a pair of quotes, without which it would vanish from the pasted line.
  EXPECT_EQ(harness::failure_notes(),
            fmt::format("\nworkspace: {0}\n  command: cd '{0}' && '{1}' check --ids 'REQ A' "
                        "'it'\\''s' ''",
                        workspace.string(), kFakeQuillmark));
  harness::forget_failure_notes();
}

// A megabyte is many times what a pipe holds: a reader that waited for stdout
// first would never see the tool end.
TEST(RunProgram, DrainsAMegabyteOfStderrWrittenBeforeStdout) {
  constexpr std::size_t kMegabyte = 1024 * 1024;
  const ToolOutput output = run_fake(make_workspace(), R"([{
    "args": "*", "stderr_first_bytes": 1048576,
    "stdout": "0123456789abcdef", "stdout_repeat": 65536, "stderr": "end"}])");
  EXPECT_EQ(output.exit_code, 0);
  // The 1048576 leading bytes are followed by the three of "end"; the next two checks show that
  // they arrived in that order with nothing in between.
  ASSERT_EQ(output.stderr.size(), kMegabyte + 3);
  EXPECT_EQ(output.stderr.find_first_not_of('x'), kMegabyte);
  EXPECT_EQ(output.stderr.substr(kMegabyte), "end");
  // 16 characters repeated 65536 times make 1048576 bytes.
  ASSERT_EQ(output.stdout.size(), kMegabyte);
  std::string expected_out;
  for (int i = 0; i < 65536; ++i) {
    expected_out += "0123456789abcdef";
  }
  EXPECT_EQ(output.stdout, expected_out);
}

TEST(RunProgram, PassesArgumentsExactlyAndRunsInTheWorkingDirectory) {
  // A shell would split, expand or drop several of these, so they arrive unchanged only if none
  // takes part. The last word but one is written as two literals because the hex escape before it
  // would otherwise take the letters `de` as further digits.
  const std::vector<std::string> arguments = {"check",
                                              "--json",
                                              "two words",
                                              "\"double\"",
                                              "'single'",
                                              "",
                                              "$HOME",
                                              "*",
                                              "a;b|c",
                                              "back\\slash",
                                              "new\nline",
                                              "\xC3\xBCnic\xC3\xB6"
                                              "de",
                                              " padded "};
  const fs::path workspace = make_workspace();
  const ToolOutput output =
      run_fake(workspace, R"([{"args": "*", "report_invocation": true}])", arguments);
  ASSERT_EQ(output.exit_code, 0) << output.stderr;
  const auto report = nlohmann::json::parse(output.stdout);
  EXPECT_EQ(report["args"].get<std::vector<std::string>>(), arguments);
  // The tool reports its directory with symbolic links resolved, so the workspace path has to be
  // resolved too.
  EXPECT_EQ(fs::path(report["cwd"].get<std::string>()), fs::canonical(workspace));
  // A tool that reads its input meets the end of it at once and cannot wait for a terminal.
  EXPECT_EQ(report["stdin"], "/dev/null");
}

// Descriptors of the test process that a child may inherit: those without
// close-on-exec. The runner may have been started with some.
std::vector<int> inheritable_descriptors() {
  std::vector<int> fds;
  DIR* directory = ::opendir("/proc/self/fd");
  const int own = ::dirfd(directory);
  while (const dirent* entry = ::readdir(directory)) {
    const int fd = std::atoi(entry->d_name);
    // atoi() turns "." and ".." into 0, which would add descriptor 0 by mistake. The descriptor of
    // this listing is left out because it is closed below. Should fcntl() fail, its -1 has the
    // close-on-exec bit set, and the entry is skipped.
    if (entry->d_name[0] != '.' && fd != own && (::fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) {
      fds.push_back(fd);
    }
  }
  ::closedir(directory);
  // The lists are compared element by element, and readdir() promises no order.
  std::sort(fds.begin(), fds.end());
  return fds;
}

// A child that holds another run's pipe end keeps that run's reader waiting
// until the child ends; with runs on parallel threads that is a hang.
TEST(RunProgram, ChildrenHoldNoPipeOfAnyRun) {
  constexpr int kThreads = 8;
  constexpr int kRunsPerThread = 8;
  // Taken before the threads start, while no run of this test has a pipe open.
  const std::vector<int> expected = inheritable_descriptors();
  const fs::path workspace = make_workspace();
  // Written once for all 64 runs. run_fake() would write it again on each call, while fakes on
  // other threads may be reading it.
  write_file(workspace, "fake_quillmark.json", R"([{"args": "*", "report_invocation": true}])");
  // Each thread appends to its own element, so no lock is needed; the outer vector must not be
  // resized while they run.
  std::vector<std::vector<std::string>> reports(kThreads);
  {
    // The jthreads join at the end of this block, so the reports are complete before they are
    // read.
    std::vector<std::jthread> threads;
    for (auto& outputs : reports) {
      threads.emplace_back([&outputs, &workspace] {
        for (int i = 0; i < kRunsPerThread; ++i) {
          outputs.push_back(run_program(kFakeQuillmark, {}, workspace).stdout);
        }
      });
    }
  }
  for (const auto& outputs : reports) {
    ASSERT_EQ(outputs.size(), std::size_t{kRunsPerThread});
    for (const std::string& out : outputs) {
      // A pipe end inherited from this or a parallel run would show as an additional number.
      EXPECT_EQ(nlohmann::json::parse(out)["open_fds"].get<std::vector<int>>(), expected);
    }
  }
}

TEST(RunProgram, RelativeExecutableIsTakenFromTheCallersDirectory) {
  // The child runs in the workspace, where this path would lead elsewhere, so it has to be
  // resolved against the directory of the caller.
  const fs::path relative = fs::relative(kFakeQuillmark, fs::current_path());
  ASSERT_TRUE(relative.is_relative());
  const fs::path workspace = make_workspace();
  write_file(workspace, "fake_quillmark.json", R"([{"args": "*", "stdout": "found"}])");
  EXPECT_EQ(run_program(relative.string(), {}, workspace).stdout, "found");
}

TEST(RunProgram, ProgramThatCannotStartFailsWithRunBinary) {
  const fs::path workspace = make_workspace();
  // The content would do as a script; mode 0644 below takes away the execute permission, so that
  // alone makes the start fail.
  write_file(workspace, "not-executable", "#!/bin/sh\n");
  ::chmod((workspace / "not-executable").c_str(), 0644);

  struct Row {
    std::string_view name;
    fs::path executable;
    fs::path directory;
    std::string message;
  };

  // A missing executable and a missing directory give the same system error, so the message has to
  // say which of them it was.
  const Row rows[] = {
      {"missing executable", workspace / "no-such-tool", workspace,
       fmt::format("run binary: {}: No such file or directory",
                   (workspace / "no-such-tool").string())},
      {"not executable", workspace / "not-executable", workspace,
       fmt::format("run binary: {}: Permission denied", (workspace / "not-executable").string())},
      {"missing working directory", kFakeQuillmark, workspace / "gone",
       fmt::format("run binary: working directory {}: No such file or directory",
                   (workspace / "gone").string())},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The failure must point at the line that calls run_program(), which has to stay directly
    // below this one, on a single line.
    const unsigned line = __LINE__ + 1;
    const auto start = [&] { run_program(row.executable.string(), {}, row.directory); };
    const auto failure = failure_of(start);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, row.message);
    EXPECT_EQ(failure->where.line(), line);
  }
}

// A run that went well leaves nothing of the tool's group behind either: a
// process it started that closed its output is stopped with it.
TEST(RunProgram, NothingOfTheToolsGroupOutlivesTheRun) {
  const fs::path workspace = make_workspace();
  const fs::path pid_file = workspace / "pids";
  // The left process holds neither stream, so the output ends with the tool and the run succeeds;
  // compare the tests where it holds stderr.
  const nlohmann::json script = {{{"args", "*"},
                                  {"stdout", "done"},
                                  {"leave_process", {{"holding", "none"}}},
                                  {"pid_file", pid_file.string()}}};
  const ToolOutput output = run_fake(workspace, script.dump());
  EXPECT_EQ(output.exit_code, 0);
  EXPECT_EQ(output.stdout, "done");
  const std::vector<pid_t> pids = test::pids_in(pid_file);
  // The fake's own id and that of the process it left. Without this check an empty file would let
  // the next one pass.
  EXPECT_EQ(pids.size(), 2u);
  EXPECT_EQ(test::still_running(pids), std::vector<pid_t>{});
}

// A process that left the tool's session and closed its output is out of reach of
// the group's SIGKILL; the run, as the only one going, ends it before it returns.
TEST(RunProgram, ADaemonTheToolLeavesIsEndedWithTheRun) {
  adopt_orphaned_tools();
  const fs::path workspace = make_workspace();
  const fs::path pid_file = workspace / "pids";
  // `own_session` is the one difference from the script of the test before.
  const nlohmann::json script = {{{"args", "*"},
                                  {"stdout", "done"},
                                  {"leave_process", {{"holding", "none"}, {"own_session", true}}},
                                  {"pid_file", pid_file.string()}}};
  const ToolOutput output = run_fake(workspace, script.dump());
  EXPECT_EQ(output.exit_code, 0);
  const std::vector<pid_t> pids = test::pids_in(pid_file);
  EXPECT_EQ(pids.size(), 2u);
  EXPECT_EQ(test::still_running(pids), std::vector<pid_t>{});
}

TEST(RunProgram, AStoppedToolOrTooMuchOutputFailsTheRun) {
  struct Row {
    std::string_view name;
    nlohmann::json conduct;
    std::string message;
  };
  // With a limit of 16, a stream that is too long keeps 8 bytes at each end: 19 bytes lose 3 and
  // 26 lose 10. A stream within the limit is quoted whole, and the escape character on stderr
  // comes through as it was written.
  const Row rows[] = {
      {"stops itself",
       {{"stop_self", true}},
       "fake_quillmark was stopped by signal 19 (SIGSTOP) and could never have finished; killed "
       "it. stdout so far=0123456789 stderr so far=err"},
      {"more than the limit on stdout",
       {{"stdout", "0123456789abcdefXYZ"}},
       "fake_quillmark wrote 19 bytes on stdout, more than the 16 bytes a stream may hold "
       "(ISSUES_TOOL_OUTPUT_LIMIT); kept the head and tail of each. "
       "stdout=01234567[... 3 bytes cut ...]bcdefXYZ stderr=err"},
      {"more than the limit on both",
       {{"stdout", "0123456789abcdefXYZ"}, {"stderr", "\u001b[2Jerr and then some more"}},
       "fake_quillmark wrote 19 bytes on stdout and 26 bytes on stderr, more than the 16 bytes a "
       "stream may hold (ISSUES_TOOL_OUTPUT_LIMIT); kept the head and tail of each. "
       "stdout=01234567[... 3 bytes cut ...]bcdefXYZ "
       "stderr=\x1B[2Jerr [... 10 bytes cut ...]ome more"},
  };
  const test::ScopedEnvironment limit("ISSUES_TOOL_OUTPUT_LIMIT", "16");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    nlohmann::json entry = {{"args", "*"}, {"stdout", "0123456789"}, {"stderr", "err"}};
    // Members of `conduct` replace the defaults of the same name and the others are added, so the
    // first row keeps its 10 bytes of stdout, below the limit, and fails for the stop alone.
    entry.update(row.conduct);
    const auto failure =
        failure_of([&] { run_fake(make_workspace(), nlohmann::json{entry}.dump()); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, row.message);
  }
}

TEST(RunProgram, OutputHeldOpenAfterTheExitFailsTheRun) {
  struct Row {
    std::string_view name;
    nlohmann::json ending;
    std::string message;
  };

  const Row rows[] = {
      {"exit status 3",
       {{"exit", 3}},
       "fake_quillmark exited with status 3 but left a process holding its output open; "
       "stopped it. stdout=out stderr=err"},
      {"ended by SIGTERM",
       {{"signal", 15}},
       "fake_quillmark was ended by signal 15 (SIGTERM) but left a process holding its output "
       "open; "
       "stopped it. stdout=out stderr=err"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path workspace = make_workspace();
    // The process left behind keeps stderr open, so that stream does not end when the fake does.
    // How the fake itself ended must still be told, which the two rows check for an exit and for a
    // signal.
    nlohmann::json entry = {{"args", "*"},
                            {"stdout", "out"},
                            {"stderr", "err"},
                            {"leave_process", {{"holding", "stderr"}}}};
    entry.update(row.ending);
    const auto failure = failure_of([&] { run_fake(workspace, nlohmann::json{entry}.dump()); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, row.message);
  }
}

TEST(RunProgram, ToolTimeoutStopsTheToolAndShowsItsOutputSoFar) {
  const test::ScopedEnvironment limit("ISSUES_TOOL_TIMEOUT", "0.25");
  const fs::path workspace = make_workspace();
  const auto started = std::chrono::steady_clock::now();
  const auto failure = failure_of(
      [&] { run_fake(workspace, R"([{"args": "*", "stdout": "half", "sleep_seconds": 3600}])"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message,
            "fake_quillmark did not finish within 0.25s and was stopped; stdout so far=half "
            "stderr so far=");
  // Only the lower bound is checked, as a loaded machine may take longer to stop the tool. A limit
  // that was ignored would show as a sleep of an hour.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
}

TEST(RunProgram, SlowToolWithinTheLimitPasses) {
  // The tool sleeps for 0.3 seconds, longer than the limit in the test above but far below this
  // one, which leaves room for a slow machine.
  const test::ScopedEnvironment limit("ISSUES_TOOL_TIMEOUT", "5");
  const fs::path workspace = make_workspace();
  const ToolOutput output =
      run_fake(workspace, R"([{"args": "*", "stdout": "late", "sleep_seconds": 0.3}])");
  EXPECT_EQ(output.exit_code, 0);
  EXPECT_EQ(output.stdout, "late");
}

TEST(RunProgram, InvalidToolTimeoutFailsWithRunBinary) {
  // An unreadable limit fails the run instead of letting the tool go on without one. The text
  // after the prefix is the same as in the error the suite prints before its cases.
  const test::ScopedEnvironment limit("ISSUES_TOOL_TIMEOUT", "soon");
  const auto failure = failure_of([] { run_fake(make_workspace(), R"([{"args": "*"}])"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message,
            "run binary: ISSUES_TOOL_TIMEOUT is `soon`, should be a positive number of seconds");
}

}  // namespace
}  // namespace support
