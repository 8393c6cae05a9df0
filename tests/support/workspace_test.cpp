/*
 * Exercises the workspace helpers on the real file system: naming and creating fresh directories,
 * writing files and making directories inside them. Names come from the process id and the clock,
 * so tests bracket the clock, race threads against each other and plant names that are already
 * taken. TMPDIR is redirected where a test needs its own temporary directory. Failures go through
 * failure_of and are compared with messages that name the path and the system error.
 */
#include "support/workspace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/failure_of.h"
#include "tests/support/scoped_environment.h"

namespace support {
namespace {

namespace fs = std::filesystem;
using test::failure_of;
using test::ScopedEnvironment;

// Opened in binary mode so that no line end is translated. A file that cannot be opened reads as
// an empty string.
std::string read_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Uses the system clock, because the number in a workspace name counts from 1970 and has to be
// comparable with this one.
std::uint64_t nanoseconds_now() {
  const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count());
}

TEST(Workspace, IsAFreshPrivateDirectoryNamedAfterProcessAndClock) {
  const std::uint64_t before = nanoseconds_now();
  const fs::path workspace = make_workspace();
  const std::uint64_t after = nanoseconds_now();

  EXPECT_TRUE(workspace.is_absolute());
  // The workspace must lie directly in the temporary directory, with no level in between.
  EXPECT_EQ(workspace, fs::absolute(fs::temp_directory_path() / workspace.filename()));
  const std::string prefix = fmt::format("qm-issues-{}-", ::getpid());
  const std::string name = workspace.filename().string();
  ASSERT_EQ(name.substr(0, prefix.size()), prefix);
  const std::string nanos = name.substr(prefix.size());
  // Asserted first, since the next check looks at the first digit. Together the checks make sure
  // that stoull reads the whole rest of the name and not just a leading part.
  ASSERT_FALSE(nanos.empty());
  EXPECT_NE(nanos[0], '0');
  EXPECT_EQ(nanos.find_first_not_of("0123456789"), std::string::npos);
  const std::uint64_t reading = std::stoull(nanos);
  // The clock was read before and after the call, so the reading in the name must lie between the
  // two, ends included.
  EXPECT_LE(before, reading);
  EXPECT_LE(reading, after);

  EXPECT_TRUE(fs::is_directory(workspace));
  EXPECT_TRUE(fs::is_empty(workspace));

  struct stat status {};

  ASSERT_EQ(::stat(workspace.c_str(), &status), 0);
  // The mask drops the file type and keeps the permission and special bits: the owner may do
  // everything, others nothing.
  EXPECT_EQ(status.st_mode & 07777, 0700u);
}

TEST(Workspace, NameSpellsTheNanosecondsInPlainDecimal) {
  struct Row {
    std::uint32_t pid;
    std::int64_t seconds;
    std::int64_t nanoseconds;
    std::string_view name;
  };

  // The result is seconds times 10^9 plus nanoseconds, without leading zeros: 0 s and 5 ns give 5,
  // but 1 s and 5 ns give 1000000005, where the 5 is padded to nine digits. The largest 32-bit
  // process id must not turn negative.
  const Row rows[] = {
      {1, 0, 0, "qm-issues-1-0"},
      {1, 0, 5, "qm-issues-1-5"},
      {1, 1, 5, "qm-issues-1-1000000005"},
      {4242, 1700000000, 123456789, "qm-issues-4242-1700000000123456789"},
      {4294967295, 1, 999999999, "qm-issues-4294967295-1999999999"},
      // Past 2554 the count no longer fits 64 bits and must still be exact.
      {7, 20000000000, 1, "qm-issues-7-20000000000000000001"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(workspace_name(row.pid, row.seconds, row.nanoseconds), row.name);
  }
}

TEST(Workspace, ClockBefore1970FailsTheCase) {
  // One nanosecond before 1970: the seconds are negative while the nanoseconds still count
  // forward, so the sign of the seconds decides.
  const auto failure = failure_of([] { workspace_name(1, -1, 999999999); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message,
            "read clock: the system clock stands before 1970 "
            "(-1 s and 999999999 ns since 1970-01-01T00:00:00Z)");
}

TEST(Workspace, TwoInARowDifferAndBothStay) {
  const fs::path first = make_workspace();
  const fs::path second = make_workspace();
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::is_directory(first));
  EXPECT_TRUE(fs::is_directory(second));
}

TEST(Workspace, ManyThreadsAtOnceGetDistinctDirectories) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 50;
  // Gathered in a workspace of their own, so the run leaves one directory behind.
  const fs::path parent = make_workspace();
  // Set before the threads start and restored after they are joined, because the environment must
  // not change while they run. The parent is made earlier and so lies in the usual temporary
  // directory.
  const ScopedEnvironment tmpdir("TMPDIR", parent.string());
  std::vector<std::vector<fs::path>> made(kThreads);
  {
    // Joined at the end of this block, so the paths are complete when they are gathered. The
    // threads share one process id, which leaves the clock reading to tell their names apart.
    std::vector<std::jthread> threads;
    for (auto& paths : made) {
      threads.emplace_back([&paths] {
        for (int i = 0; i < kPerThread; ++i) {
          paths.push_back(make_workspace());
        }
      });
    }
  }
  std::set<fs::path> distinct;
  for (const auto& paths : made) {
    distinct.insert(paths.begin(), paths.end());
  }
  // A set drops duplicates, so 8 x 50 = 400 entries means that no two calls got the same
  // directory.
  EXPECT_EQ(distinct.size(), std::size_t{kThreads * kPerThread});
  const auto entries = fs::directory_iterator(parent);
  // The count on disk must match as well, which shows that no stray directory was left beside the
  // returned ones.
  EXPECT_EQ(std::distance(fs::begin(entries), fs::end(entries)), kThreads * kPerThread);
  for (const fs::path& path : distinct) {
    EXPECT_EQ(path.parent_path(), parent);
  }
}

TEST(Workspace, TakenNamesAreNeverHandedOut) {
  const fs::path parent = make_workspace();
  // Someone planted a directory and a file under the names the clock gives first.
  const std::vector<fs::path> names = {parent / "planted-directory", parent / "planted-file",
                                       parent / "fresh"};
  fs::create_directory(names[0]);
  // The temporary stream closes at the end of the statement, so the file is in place before the
  // names are tried.
  std::ofstream(names[1]) << "x";
  std::size_t next = 0;
  // Each call of the lambda hands out the next name. Both taken ones must be passed over, whether
  // directory or file, and a fourth call would throw from at().
  const fs::path made = create_fresh_directory([&] { return names.at(next++); });
  EXPECT_EQ(made, names[2]);
  EXPECT_EQ(next, 3u);
}

TEST(Workspace, MissingAncestorsAreCreated) {
  const fs::path parent = make_workspace();
  const fs::path deep = parent / "a" / "b" / "c";
  EXPECT_EQ(create_fresh_directory([&] { return deep; }), deep);
  EXPECT_TRUE(fs::is_directory(deep));
}

TEST(Workspace, UnusableTemporaryDirectoryFailsNamingTmpdir) {
  // Made while TMPDIR still has its usual value; inside the loop make_workspace is meant to fail.
  const fs::path parent = make_workspace();
  write_file(parent, "not-a-directory", "");
  const std::pair<fs::path, std::string_view> rows[] = {
      {parent / "not-a-directory", "Not a directory"},
      {parent / "missing", "No such file or directory"},
  };
  for (const auto& [tmpdir_value, error] : rows) {
    const ScopedEnvironment tmpdir("TMPDIR", tmpdir_value.string());
    const auto failure = failure_of([] { make_workspace(); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message,
              fmt::format("find the temporary directory: TMPDIR is `{}`: {}; point TMPDIR at a "
                          "writable directory or unset it",
                          tmpdir_value.string(), error));
  }
  // A missing temporary directory is reported and not created, unlike the missing ancestors of a
  // path given to create_fresh_directory.
  EXPECT_FALSE(fs::exists(parent / "missing"));
}

TEST(WriteFile, WritesEveryByteAsGiven) {
  struct Row {
    std::string_view path;
    std::string_view contents;
  };

  using namespace std::string_view_literals;
  // Covers both kinds of line end, a missing final newline, an empty file and parents that do not
  // exist yet. The suffix sv keeps the leading NUL, without which that row would be empty.
  const Row rows[] = {
      {"quillmark.toml", "[scan]\nroots = [\"src\"]\n"},
      {"src/done.rs", "// [impl->REQ-1]\nfn done() {}"},
      {"src/lf.txt", "one\ntwo\n"},
      {"crlf/kept.txt", "one\r\ntwo\r\n"},
      {"deep/er/than/one/level.md", "no final newline"},
      {"bytes.bin", "\0\xFF\xFE\n"sv},
      {"empty.txt", ""},
  };
  const fs::path workspace = make_workspace();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    write_file(workspace, row.path, row.contents);
    EXPECT_EQ(read_bytes(workspace / row.path), row.contents);
  }
}

TEST(WriteFile, SecondWriteLeavesOnlyTheSecondContents) {
  const fs::path workspace = make_workspace();
  write_file(workspace, "src/code.py", "a longer first version\n");
  // Shorter than the first text on purpose: if the file were not truncated, the tail of the first
  // version would remain after it.
  write_file(workspace, "src/code.py", "short\n");
  EXPECT_EQ(read_bytes(workspace / "src/code.py"), "short\n");
}

TEST(WriteFile, LargeContentsArriveWhole) {
  std::string contents;
  // Grows to at least 8 MiB. Every line has its own number, so a lost, repeated or swapped piece
  // changes the result.
  for (int i = 0; contents.size() < 8u * 1024 * 1024; ++i) {
    contents += fmt::format("line {}\n", i);
  }
  const fs::path workspace = make_workspace();
  write_file(workspace, "big.txt", contents);
  EXPECT_EQ(read_bytes(workspace / "big.txt"), contents);
}

TEST(WriteFile, FailuresNameThePathAndTheError) {
  const fs::path workspace = make_workspace();
  write_file(workspace, "blocker", "a file where a directory should be");
  make_directory(workspace, "a-directory");

  // The parent of the path is a regular file, so the call fails while making the directory and
  // names the parent, not the file to be written.
  const auto under_file = failure_of([&] { write_file(workspace, "blocker/x.txt", ""); });
  ASSERT_TRUE(under_file);
  EXPECT_EQ(under_file->message,
            fmt::format("create directory {}: Not a directory", (workspace / "blocker").string()));

  const auto on_directory = failure_of([&] { write_file(workspace, "a-directory", ""); });
  ASSERT_TRUE(on_directory);
  EXPECT_EQ(on_directory->message,
            fmt::format("write file {}: Is a directory", (workspace / "a-directory").string()));
}

TEST(MakeDirectory, CreatesEmptyDirectoriesWithTheirParents) {
  const fs::path workspace = make_workspace();
  make_directory(workspace, "roots/empty/deeper");
  // Repeating the call on an existing directory is not an error.
  make_directory(workspace, "roots/empty/deeper");
  EXPECT_TRUE(fs::is_directory(workspace / "roots/empty/deeper"));
  EXPECT_TRUE(fs::is_empty(workspace / "roots/empty/deeper"));
}

TEST(MakeDirectory, FileInTheWayFailsTheCase) {
  const fs::path workspace = make_workspace();
  write_file(workspace, "roots", "");
  // The failure carries the line of the make_directory call, so the two lines must stay together.
  const unsigned line = __LINE__ + 1;
  const auto failure = failure_of([&] { make_directory(workspace, "roots/empty"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message.rfind(
                fmt::format("create directory {}: ", (workspace / "roots/empty").string()), 0),
            0u)
      << failure->message;
  EXPECT_EQ(failure->where.line(), line);
}

}  // namespace
}  // namespace support
