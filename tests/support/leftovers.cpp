#include "tests/support/leftovers.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace support::test {

namespace {

// A killed process needs a moment to go; this long is plenty on a loaded machine.
constexpr std::chrono::seconds kGoneWithin{5};

// Its state is the first letter after the name in parentheses, which may itself
// hold spaces and parentheses.
bool is_running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string line{std::istreambuf_iterator<char>(stat), {}};
  const auto name_end = line.rfind(") ");
  if (!stat || name_end == std::string::npos || name_end + 2 >= line.size()) {
    return false;
  }
  return line[name_end + 2] != 'Z';
}

}  // namespace

std::vector<pid_t> pids_in(const std::filesystem::path& pid_file) {
  std::vector<pid_t> pids;
  std::ifstream file(pid_file);
  for (pid_t pid = 0; file >> pid;) {
    pids.push_back(pid);
  }
  return pids;
}

std::vector<pid_t> still_running(const std::vector<pid_t>& pids) {
  const auto give_up = std::chrono::steady_clock::now() + kGoneWithin;
  std::vector<pid_t> running;
  for (const pid_t pid : pids) {
    while (is_running(pid) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (is_running(pid)) {
      running.push_back(pid);
      ::kill(pid, SIGKILL);
    }
  }
  return running;
}

}  // namespace support::test
