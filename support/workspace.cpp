/*
 * Makes scratch directories that no other run shares and fills them with files and subdirectories.
 * A name built from the process id and a clock reading is tried with mkdir, whose own answer
 * decides whether the name was free, and a taken name leads to a new reading. The temporary
 * directory is looked up again on each try, and missing parents are created on demand. Errors end
 * in harness::fail, which gets the source location handed down from the public functions' callers.
 */
#include "support/workspace.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "harness/check.h"
#include "harness/failure_notes.h"
#include "support/file_descriptor.h"

namespace support {
namespace {

namespace fs = std::filesystem;

// Tries more names than any run makes workspaces before it gives up, so that a
// clock that stands still ends in a failure rather than a hang.
constexpr int kMaxNameAttempts = 100000;

// Copies the text at once, since strerror may reuse its buffer on a later call.
std::string error_text(int error) {
  return std::strerror(error);
}

std::string read_wall_clock_name(std::uint32_t pid, harness::SourceLocation where) {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) {
    harness::fail(fmt::format("read clock: {}", error_text(errno)), where);
  }
  return workspace_name(pid, now.tv_sec, now.tv_nsec, where);
}

void create_parents(const fs::path& path, harness::SourceLocation where) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) {
    harness::fail(
        fmt::format("create directory {}: {}", path.parent_path().string(), error.message()),
        where);
  }
}

// Creates `path` with mode 0700 unless it exists. Returns false when it exists,
// so that nobody else's directory, nor one made by a parallel case, is reused.
bool create_exclusively(const fs::path& path, harness::SourceLocation where) {
  // mkdir tests for the name and takes it in one step, so of two cases racing for it just one gets
  // true. A separate existence check would leave a gap between them.
  if (::mkdir(path.c_str(), 0700) == 0) {
    return true;
  }
  if (errno == EEXIST) {
    return false;
  }
  // ENOENT means that an ancestor is missing. The parents are made only then, and mkdir is tried
  // once more.
  if (errno == ENOENT) {
    create_parents(path, where);
    if (::mkdir(path.c_str(), 0700) == 0) {
      return true;
    }
    // Another case may have taken the name while the parents were being made, so this too counts
    // as taken rather than as an error.
    if (errno == EEXIST) {
      return false;
    }
  }
  harness::fail(fmt::format("create workspace {}: {}", path.string(), error_text(errno)), where);
}

// The system's temporary directory. A TMPDIR that cannot hold workspaces is named
// here, since the errors of making one under it would not say where the path came
// from.
fs::path temporary_directory(harness::SourceLocation where) {
  const char* const set = std::getenv("TMPDIR");
  if (set == nullptr || *set == '\0') {
    std::error_code error;
    fs::path temporary = fs::temp_directory_path(error);
    if (error) {
      harness::fail(fmt::format("find the temporary directory: {}", error.message()), where);
    }
    return temporary;
  }

  struct stat info {};

  // Keeps the errno of the first check that fails. ENOTDIR is set by hand, because stat succeeded
  // and left no errno for it.
  int error = 0;
  if (::stat(set, &info) != 0) {
    error = errno;
  } else if (!S_ISDIR(info.st_mode)) {
    // Making an entry in a directory takes both write and search permission, hence W_OK and X_OK
    // together below.
    error = ENOTDIR;
  } else if (::access(set, W_OK | X_OK) != 0) {
    error = errno;
  }
  if (error != 0) {
    harness::fail(fmt::format("find the temporary directory: TMPDIR is `{}`: {}; point TMPDIR "
                              "at a writable directory or unset it",
                              set, error_text(error)),
                  where);
  }
  return set;
}

FileDescriptor open_for_writing(const fs::path& path, harness::SourceLocation where) {
  while (true) {
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile by other threads. The umask
    // narrows mode 0666.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) {
      return FileDescriptor(fd);
    }
    if (errno != EINTR) {
      harness::fail(fmt::format("write file {}: {}", path.string(), error_text(errno)), where);
    }
  }
}

}  // namespace

std::string workspace_name(std::uint32_t pid, std::int64_t seconds, std::int64_t nanoseconds,
                           harness::SourceLocation where) {
  // Nanoseconds below 10^9 fit the nine-digit field, so two different readings never give the same
  // digits.
  if (seconds < 0 || nanoseconds < 0 || nanoseconds >= 1'000'000'000) {
    harness::fail(fmt::format("read clock: the system clock stands before 1970 "
                              "({} s and {} ns since 1970-01-01T00:00:00Z)",
                              seconds, nanoseconds),
                  where);
  }
  // Seconds then nine digits of nanoseconds is seconds * 10^9 + nanoseconds
  // written in decimal, without the overflow a 64-bit product has after 2554.
  if (seconds == 0) {
    // Padding here would put zeros in front: 42 ns must give "42", not "0000000042".
    return fmt::format("qm-issues-{}-{}", pid, nanoseconds);
  }
  // The padding keeps the place value: 5 s and 42 ns give "5000000042", where unpadded digits
  // would give "542".
  return fmt::format("qm-issues-{}-{}{:09}", pid, seconds, nanoseconds);
}

fs::path create_fresh_directory(const std::function<fs::path()>& next_path,
                                harness::SourceLocation where) {
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    // `next_path` has to name something new on each call; a fixed path that is taken would use up
    // every attempt.
    const fs::path path = next_path();
    if (create_exclusively(path, where)) {
      return path;
    }
  }
  harness::fail(fmt::format("create workspace: all of {} names tried were taken; "
                            "is the system clock standing still?",
                            kMaxNameAttempts),
                where);
}

fs::path make_workspace(harness::SourceLocation where) {
  const auto pid = static_cast<std::uint32_t>(::getpid());
  // The clock is read inside the callback, so each attempt gets a fresh name. The pid keeps
  // processes apart, while threads of one process may draw the same reading and are told apart by
  // mkdir.
  fs::path made = create_fresh_directory(
      [pid, where] {
        const std::string name = read_wall_clock_name(pid, where);
        const fs::path temporary = temporary_directory(where);
        std::error_code error;
        // TMPDIR may be relative; an absolute path still holds after a change of working
        // directory.
        const fs::path workspace = fs::absolute(temporary / name, error);
        if (error) {
          harness::fail(fmt::format("create workspace {}: {}", name, error.message()), where);
        }
        return workspace;
      },
      where);
  // Noted only once the directory exists, so the note never names a path that was not made.
  harness::note_for_failures("workspace", made.string());
  return made;
}

void write_file(const fs::path& workspace, std::string_view relative_path,
                std::string_view contents, harness::SourceLocation where) {
  // `relative_path` must not be absolute, since operator/ would then drop the workspace.
  const fs::path path = workspace / fs::path(relative_path);
  create_parents(path, where);
  FileDescriptor file = open_for_writing(path, where);
  std::string_view rest = contents;
  // write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers the other
  // 6. Empty contents skip the loop and leave an empty file.
  while (!rest.empty()) {
    const ssize_t written = ::write(file.get(), rest.data(), rest.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      harness::fail(fmt::format("write file {}: {}", path.string(), error_text(errno)), where);
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  // Some file systems report a failed write only at close.
  if (::close(file.release()) != 0 && errno != EINTR) {
    harness::fail(fmt::format("write file {}: {}", path.string(), error_text(errno)), where);
  }
}

void make_directory(const fs::path& workspace, std::string_view relative_path,
                    harness::SourceLocation where) {
  const fs::path path = workspace / fs::path(relative_path);
  std::error_code error;
  fs::create_directories(path, error);
  // The error code decides, not the return value, which is also false for a directory that already
  // exists.
  if (error) {
    harness::fail(fmt::format("create directory {}: {}", path.string(), error.message()), where);
  }
}

}  // namespace support
