/*
 * Turns the given descriptors into the link texts that /proc shows for their pipes, then walks the
 * numeric directories there, leaving out our own process. A process is killed once one of its
 * descriptors has such a link and was opened for writing. Descriptors that cannot be read count as
 * no match, since processes may end during the walk.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/pipe_holders.h"

namespace support {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> pipe_names(std::span<const int> read_ends) {
  std::vector<std::string> names;
  for (const int fd : read_ends) {
    struct stat info {};

    // Both ends of a pipe share one inode, so the name made from the reading end, say pipe:[4711],
    // also matches a writer's link.
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) {
      names.push_back(fmt::format("pipe:[{}]", info.st_ino));
    }
  }
  return names;
}

std::string link_target(const fs::path& link) {
  std::error_code error;
  const fs::path target = fs::read_symlink(link, error);
  // The empty text equals no pipe name, so an unreadable link never matches.
  return error ? std::string() : target.string();
}

// Whether the descriptor that /proc/{pid}/fd/{fd} shows was opened for writing:
// "flags:" in its fdinfo holds the open flags in octal. A process being spawned by
// another thread of ours holds our reading ends for a moment; it must be spared.
bool opened_for_writing(const fs::path& process, const std::string& fd) {
  std::ifstream info(process / "fdinfo" / fd);
  std::string key;
  std::string value;
  while (info >> key >> value) {
    if (key == "flags:") {
      const unsigned long flags = std::strtoul(value.c_str(), nullptr, 8);
      // The access mode is a field, not a single bit: 0100001 masks to 1, O_WRONLY, and counts,
      // while 0100000 masks to 0, O_RDONLY.
      return (flags & O_ACCMODE) != O_RDONLY;
    }
  }
  return false;
}

bool holds_writing_end(const fs::path& process, const std::vector<std::string>& names) {
  std::error_code error;
  for (fs::directory_iterator fd(process / "fd", error), end; !error && fd != end;
       fd.increment(error)) {
    const std::string target = link_target(fd->path());
    if (std::ranges::find(names, target) != names.end() &&
        opened_for_writing(process, fd->path().filename().string())) {
      return true;
    }
  }
  return false;
}

// Skips entries such as /proc/self and leaves only digits for std::stol.
bool is_process_id(const std::string& name) {
  return !name.empty() && std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void kill_pipe_writers(std::span<const int> read_ends) {
  const std::vector<std::string> names = pipe_names(read_ends);
  if (names.empty()) {
    return;
  }
  const std::string self = std::to_string(::getpid());
  std::error_code error;
  for (fs::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (is_process_id(name) && name != self && holds_writing_end(entry->path(), names)) {
      ::kill(static_cast<pid_t>(std::stol(name)), SIGKILL);
    }
  }
}

}  // namespace support
