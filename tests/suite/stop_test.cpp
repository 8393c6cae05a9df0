// A suite stopped by a signal takes the tools it started along, and ends by that
// signal, so that whoever stopped it sees how it ended. SIGKILL it cannot catch: there
// its tools end by the parent-death signal they were started with.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/tool_time_limit.h"
#include "support/workspace.h"
#include "tests/suite/faithful_script.h"
#include "tests/support/leftovers.h"
#include "tests/support/scoped_environment.h"

extern char** environ;

namespace suite::test {
namespace {

using support::test::pids_in;
using support::test::still_running;

using support::test::ScopedEnvironment;

// Time for the suite to start its first tool, on a loaded machine.
constexpr std::chrono::seconds kToolStartsWithin{10};

// Starts the suite on the one case `case_name`, its report going to /dev/null.
pid_t start_suite(const std::string& case_name) {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Whoever started this test may have left signals ignored; the suite gets them.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  ::posix_spawnattr_setsigdefault(&attributes, &all);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> args = {SUITE_PATH, "--exact", case_name};
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, SUITE_PATH, &actions, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(error, 0) << "cannot start the suite";
  return error == 0 ? pid : -1;
}

std::vector<pid_t> wait_for_pids(const std::filesystem::path& pid_file) {
  const auto give_up = std::chrono::steady_clock::now() + kToolStartsWithin;
  std::vector<pid_t> pids = pids_in(pid_file);
  while (pids.empty() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pids = pids_in(pid_file);
  }
  return pids;
}

TEST(StopBySignal, EndsTheRunningToolsThenEndsBySameSignal) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal_number));
    const auto workspace = support::make_workspace();
    const auto pid_file = workspace / "pids";
    Json script = faithful_script();
    Json& hanging = answer_to(script, marker::kDocstring, {"check", "--json"});
    hanging["sleep_seconds"] = 3600;
    hanging["pid_file"] = pid_file.string();
    support::write_file(workspace, "script.json", fake_script(std::move(script)).dump());
    const ScopedEnvironment tool("QUILLMARK_TOOL_PATH", FAKE_QUILLMARK_PATH);
    const ScopedEnvironment script_path("FAKE_QUILLMARK_SCRIPT",
                                        (workspace / "script.json").string());
    const ScopedEnvironment no_limit(std::string(support::kToolTimeoutVariable), std::nullopt);

    const pid_t suite = start_suite("python_docstring_tags_are_scanned");
    ASSERT_GT(suite, 0);
    const std::vector<pid_t> tools = wait_for_pids(pid_file);
    ::kill(suite, signal_number);
    int status = 0;
    ASSERT_EQ(::waitpid(suite, &status, 0), suite);

    EXPECT_FALSE(tools.empty()) << "the tool never started";
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(still_running(tools), std::vector<pid_t>{});
  }
}

}  // namespace
}  // namespace suite::test
