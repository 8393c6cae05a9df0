// The cache as users meet it: whatever happened to the tree or to the cache, a cached run
// reports exactly what a run without the cache reports.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

namespace fs = std::filesystem;

// Lines of one length, so that an edit can keep a file's size: tags, a malformed tag, an
// undeclared requirement and plain text; and a "#!" line with a tag in a shell comment, which
// makes a file without an extension a script when it comes first.
constexpr std::string_view kLines[] = {
    "// [impl->REQ-A-001]\n", "// [impl->REQ-B-001]\n", "// [unit->REQ-C-001]\n",
    "// [impl -> REQ-A01]\n", "// [impl->REQ-Z-009]\n", "// nothing here ok  \n",
    "#!/bin/sh -e        \n", "# [impl->REQ-B-001] \n",
};

// A file's name in a directory: most are Rust; some have no extension, and are scripts or not
// by their first line; some are templates read as C; some have an ending no language has.
constexpr std::string_view kNames[] = {"f{}.rs", "f{}.rs", "f{}", "f{}.h.in", "f{}.dat"};

// Inserting the stream buffer copies the file byte for byte, in binary mode and without splitting
// lines. A file that cannot be opened yields an empty string, not an error, so a caller that needs
// content has to check for it.
std::string read_all(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class CacheRun : public testing::Test {
 protected:
  // Relative arguments such as --cache-dir elsewhere resolve under the project, since its path
  // goes to the child as the place to run in.
  tool_test::ChildOutput run(std::vector<std::string> arguments) const {
    return tool_test::run_child(QUILLMARK_PATH, arguments, project_.path());
  }

  // The cached report must be the uncached one, byte for byte, and so must its status.
  void expect_cache_changes_nothing(const std::string& step) const {
    // The trace adds the step's name to a failure below, which alone would show only two differing
    // reports.
    SCOPED_TRACE(step);
    const auto plain = run({"check", "--json", "--no-cache"});
    // Two cached runs are needed: the first meets the cache left from before the change and may
    // rewrite it, the second reads what the first left behind.
    for (int i = 0; i < 2; ++i) {
      const auto cached = run({"check", "--json"});
      // A failed ASSERT returns from this helper only. Callers that loop ask HasFatalFailure()
      // before they go on.
      ASSERT_EQ(plain.out, cached.out) << "run " << i << " stderr=" << cached.err;
      ASSERT_EQ(plain.exit_code, cached.exit_code);
    }
  }

  // Three lines of 21 bytes make 63 bytes whichever lines are drawn, so one text can replace
  // another without changing the file's size.
  std::string random_text(std::mt19937& random) const {
    std::string text;
    for (int i = 0; i < 3; ++i) {
      text += kLines[random() % std::size(kLines)];
    }
    return text;
  }

  // Rewrites the whole manifest from the two switches, so a test flips one and passes both. With
  // require_unit set, each requirement ends in required_stages = ["impl", "unit"], otherwise in
  // ["impl"].
  void write_manifest(bool map_txt, bool require_unit) const {
    std::string text = "[scan]\nroots = [\"src\"]\n";
    if (map_txt) {
      text += "[scan.extensions]\n\".txt\" = \"c_like\"\n";
    }
    for (const char* id : {"REQ-A-001", "REQ-B-001", "REQ-C-001"}) {
      text += fmt::format("[[requirements]]\nid = \"{}\"\nrequired_stages = [\"impl\"{}]\n", id,
                          require_unit ? ", \"unit\"" : "");
    }
    project_.write("quillmark.toml", text);
  }

  fs::path cache_file() const { return project_.path() / ".quillmark" / "cache" / "files"; }

  // One more `check --json`, which must leave the cache file as it was: not written again,
  // so the same inode and the same time.
  tool_test::ChildOutput warm_run_leaving_the_cache() const {
    struct stat written {};

    EXPECT_EQ(0, ::stat(cache_file().c_str(), &written));
    auto warm = run({"check", "--json"});

    struct stat after {};

    EXPECT_EQ(0, ::stat(cache_file().c_str(), &after));
    EXPECT_EQ(written.st_ino, after.st_ino);
    EXPECT_EQ(written.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(written.st_mtim.tv_sec, after.st_mtim.tv_sec);
    return warm;
  }

  tool_test::ScratchDir project_;
};

// Sets a file's modification time back to `when`, as a file system with one-second stamps
// would leave an edit made in the same second.
void set_mtime(const fs::path& path, const struct timespec& when) {
  // The first entry is the access time, the second the modification time. The change time cannot
  // be set this way: it moves to now, and it is part of the stamp by which the cache knows a file.
  const struct timespec times[2] = {when, when};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
}

// stat follows links, so for a link this would be its target's time.
struct timespec mtime_of(const fs::path& path) {
  struct stat info {};

  ::stat(path.c_str(), &info);
  return info.st_mtim;
}

// The files under `directory` (project-relative, with a trailing '/').
std::vector<std::string> files_under(const std::vector<std::string>& files,
                                     const std::string& directory) {
  std::vector<std::string> under;
  for (const auto& file : files) {
    if (file.starts_with(directory)) {
      under.push_back(file);
    }
  }
  return under;
}

TEST_F(CacheRun, RandomEditsNeverChangeTheReport) {
  std::mt19937 random(20261216);
  bool map_txt = false;
  bool require_unit = false;
  write_manifest(map_txt, require_unit);
  // Files straight in src/ and in its subdirectories, whose listings the cache keeps too.
  std::vector<std::string> directories = {"src/", "src/d0/", "src/d1/"};
  std::vector<std::string> files;
  int next_name = 0;
  const auto new_file_in = [&](const std::string& directory) {
    const std::string_view name = kNames[random() % std::size(kNames)];
    files.push_back(directory + fmt::format(fmt::runtime(name), next_name++));
    project_.write(files.back(), random_text(random));
    return files.back();
  };
  for (std::size_t i = 0; i < 6; ++i) {
    new_file_in(directories[i % directories.size()]);
  }
  project_.write("src/notes.txt", "// [impl->REQ-C-001]\n");
  expect_cache_changes_nothing("start");

  enum Edit {
    kSameSize,
    kTouch,
    kRename,
    kDelete,
    kAdd,
    kManifest,
    kExtensions,
    kLink,
    kNewDirectory,
    kRemoveDirectory,
    kRenameDirectory,
    kDirectoryBecomesLink,
    kAddWithDirectoryTimeKept,
    kCount
  };

  for (int step = 0; step < 80; ++step) {
    const auto edit = static_cast<Edit>(random() % kCount);
    if (files.size() < 2 && edit != kAdd && edit != kNewDirectory) {
      continue;
    }
    const std::string file = files[random() % files.size()];
    const fs::path path = project_.path() / file;
    // A subdirectory, never src/ itself.
    const std::string directory =
        directories.size() > 1 ? directories[1 + random() % (directories.size() - 1)] : "";
    if (directory.empty() &&
        (edit == kRemoveDirectory || edit == kRenameDirectory || edit == kDirectoryBecomesLink)) {
      continue;
    }
    std::string what;
    switch (edit) {
      case kSameSize: {
        const auto before = mtime_of(path);
        project_.write(file, random_text(random));
        set_mtime(path, before);
        what = "same size, same time: " + file;
        break;
      }
      case kTouch:
        ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
        what = "touch " + file;
        break;
      case kRename: {
        const std::string to = fmt::format("src/f{}.rs", next_name++);
        fs::rename(path, project_.path() / to);
        what = "rename " + file + " to " + to;
        std::erase(files, file);
        files.push_back(to);
        break;
      }
      case kDelete:
        what = "delete " + file;
        fs::remove(path);
        std::erase(files, file);
        break;
      case kAdd:
        what = "add " + new_file_in(directories[random() % directories.size()]);
        break;
      case kManifest:
        require_unit = !require_unit;
        write_manifest(map_txt, require_unit);
        what = "manifest";
        break;
      case kExtensions:
        map_txt = !map_txt;
        write_manifest(map_txt, require_unit);
        what = "extension table";
        break;
      case kLink: {
        const std::string target = files[random() % files.size()];
        if (target == file) {
          continue;
        }
        fs::remove(path);
        fs::create_symlink(fs::relative(project_.path() / target, path.parent_path()), path);
        what = "link " + file + " to " + target;
        std::erase(files, file);
        break;
      }
      case kNewDirectory: {
        directories.push_back(fmt::format("src/d{}/", next_name++));
        what = "new directory with " + new_file_in(directories.back());
        break;
      }
      case kRemoveDirectory:
        fs::remove_all(project_.path() / directory);
        for (const auto& gone : files_under(files, directory)) {
          std::erase(files, gone);
        }
        std::erase(directories, directory);
        what = "remove " + directory;
        break;
      case kRenameDirectory: {
        const std::string to = fmt::format("src/d{}/", next_name++);
        fs::rename(project_.path() / directory, project_.path() / to);
        for (auto& moved : files) {
          if (moved.starts_with(directory)) {
            moved = to + moved.substr(directory.size());
          }
        }
        std::replace(directories.begin(), directories.end(), directory, to);
        what = "rename " + directory + " to " + to;
        break;
      }
      case kDirectoryBecomesLink: {
        // The link reaches a directory the walk enters by its own name too.
        const std::string target = directories[random() % directories.size()];
        if (target == directory || target == "src/") {
          continue;
        }
        fs::remove_all(project_.path() / directory);
        for (const auto& gone : files_under(files, directory)) {
          std::erase(files, gone);
        }
        std::erase(directories, directory);
        const std::string link = directory.substr(0, directory.size() - 1);
        fs::create_directory_symlink(fs::path(target).parent_path().filename(),
                                     project_.path() / link);
        what = link + " becomes a link to " + target;
        break;
      }
      case kAddWithDirectoryTimeKept: {
        // A name added within the same clock tick as the listing leaves its times as they
        // were; the change time still moves.
        const fs::path where = project_.path() / directory;
        const auto before = mtime_of(where);
        what = "add with the directory's time kept: " + new_file_in(directory);
        set_mtime(where, before);
        break;
      }
      case kCount:
        break;
    }
    expect_cache_changes_nothing(fmt::format("step {}: {}", step, what));
    if (HasFatalFailure()) {
      return;
    }
  }
}

TEST_F(CacheRun, CacheTruncatedAtEveryOffsetGivesTheRightReport) {
  write_manifest(false, false);
  // One good and one malformed tag put both kinds of result into the cache. REQ-C-001 has no tag
  // at all, so the expected report has findings to lose.
  project_.write("src/a.rs", "// [impl->REQ-A-001]\n// [impl -> x]\n");
  project_.write("src/b.rs", "// [impl->REQ-B-001]\n");
  const auto expected = run({"check", "--json", "--no-cache"});
  run({"check"});
  const std::string whole = read_all(cache_file());
  // read_all gives an empty string for a missing cache; without this check the loop would then run
  // zero times and pass.
  ASSERT_GT(whole.size(), 64U);
  for (std::size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    // Each prefix is cut from the saved copy, because the run before may have rebuilt the file on
    // disk.
    project_.write(".quillmark/cache/files", whole.substr(0, size));
    const auto cached = run({"check", "--json"});
    // The JSON must match exactly, so a note about an ignored cache may not show up in it.
    ASSERT_EQ(expected.out, cached.out);
    ASSERT_EQ(expected.exit_code, cached.exit_code);
  }
}

// The cache's own folder is in the project, and each write of the cache changes it: with the
// project's root as the scan root, an unchanged tree must still leave the cache as it was.
TEST_F(CacheRun, UnchangedTreeAtTheProjectRootIsNotWrittenAgain) {
  project_.write("quillmark.toml",
                 "[[requirements]]\nid = \"REQ-A-001\"\nrequired_stages = [\"impl\"]\n");
  project_.write("src/a.rs", "// [impl->REQ-A-001]\n");
  for (const char* path : {"quillmark.toml", "src/a.rs", "src"}) {
    set_mtime(project_.path() / path, {1'000'000, 0});
  }
  const auto plain = run({"check", "--json", "--no-cache"});
  // The first run makes the cache's folder, which changes the root's listing once; set back,
  // as if long ago, so that the racy rule holds the root's listing from the run after next.
  run({"check", "--json"});
  set_mtime(project_.path(), {1'000'000, 0});
  run({"check", "--json"});

  const auto warm = warm_run_leaving_the_cache();
  EXPECT_EQ(plain.out, warm.out);
}

// Links inside the project are followed from the cache as they are without it: an unchanged
// tree with links to a file and to a directory, and a file read as no language, is taken from
// the cache alone, which the run then leaves as it was.
TEST_F(CacheRun, UnchangedTreeWithLinksInsideIsNotWrittenAgain) {
  write_manifest(false, false);
  project_.write("src/a.rs", "// [impl->REQ-A-001]\n");
  project_.write("src/d/b.rs", "// [impl->REQ-B-001]\n");
  project_.write("src/notes.txt", "no language\n");
  fs::create_symlink("a.rs", project_.path() / "src" / "alias.rs");
  fs::create_directory_symlink("d", project_.path() / "src" / "linked");
  // Earlier than the run that writes the cache, as the racy rule asks.
  for (const char* path : {"src/a.rs", "src/d/b.rs", "src/notes.txt", "src/d", "src"}) {
    set_mtime(project_.path() / path, {1'000'000, 0});
  }
  const auto plain = run({"check", "--json", "--no-cache"});
  run({"check", "--json"});

  const auto warm = warm_run_leaving_the_cache();
  EXPECT_EQ(plain.out, warm.out);
  EXPECT_EQ(plain.exit_code, warm.exit_code);
}

TEST_F(CacheRun, UnusableCacheIsNotedOnceInTheTextReport) {
  write_manifest(false, false);
  project_.write("src/a.rs", "// [impl->REQ-A-001]\n");
  const auto plain = run({"check", "--no-cache"});
  run({"check"});
  project_.write(".quillmark/cache/files", "QMCACHE\n damaged");
  const auto noted = run({"check"});
  // Only the fixed start of the note is matched; the reason follows it.
  EXPECT_NE(std::string::npos, noted.out.find("note: the cache was ignored and is rebuilt: "))
      << noted.out;
  // The run that printed the note also rebuilt the cache, so the next one is back to the plain
  // report.
  EXPECT_EQ(plain.out, run({"check"}).out);
  EXPECT_EQ("", noted.err);
}

// The executable with one byte of its GNU build id changed: another build of the same version.
// Empty when the executable carries no build id.
std::string rebuilt_copy(const std::string& executable) {
  std::string bytes = read_all(executable);
  // The note's header: a name of 4 bytes, a build id of 20 (SHA-1), type 3, and the name "GNU".
  const std::string header("\x04\0\0\0\x14\0\0\0\x03\0\0\0GNU\0", 16);
  const auto at = bytes.find(header);
  if (at == std::string::npos) {
    return {};
  }
  bytes[at + header.size()] = static_cast<char>(bytes[at + header.size()] ^ 0x5a);
  return bytes;
}

TEST_F(CacheRun, AnotherBuildOfTheSameVersionIgnoresTheCache) {
  const std::string rebuilt = rebuilt_copy(QUILLMARK_PATH);
  ASSERT_FALSE(rebuilt.empty()) << "the tool carries no GNU build id";
  const tool_test::ScratchDir tools;
  tools.write("quillmark", rebuilt);
  const fs::path other = tools.path() / "quillmark";
  fs::permissions(other, fs::perms::owner_all);
  // The same size and time as the original: only the build id tells the two apart.
  fs::last_write_time(other, fs::last_write_time(QUILLMARK_PATH));
  write_manifest(false, false);
  project_.write("src/a.rs", "// [impl->REQ-A-001]\n");
  const auto plain = run({"check", "--no-cache"});
  run({"check"});
  EXPECT_EQ(plain.out, run({"check"}).out);

  const auto by_other = tool_test::run_child(other.string(), {"check"}, project_.path());
  EXPECT_NE(std::string::npos,
            by_other.out.find("note: the cache was ignored and is rebuilt: written by another "
                              "version or build of quillmark"))
      << by_other.out << by_other.err;
  // Each build then keeps a cache of its own making, and the first one's is gone.
  EXPECT_EQ(plain.out, tool_test::run_child(other.string(), {"check"}, project_.path()).out);
  EXPECT_NE(std::string::npos, run({"check"}).out.find("note: the cache was ignored"));
}

// A checkout may hold the cache's folder, and a pipe in the cache's place: the run neither waits
// for a writer nor reads it, and replaces it with a cache.
TEST_F(CacheRun, APipeInTheCachesPlaceIsNoCache) {
  write_manifest(false, false);
  project_.write("src/a.rs", "// [impl->REQ-A-001]\n");
  const auto plain = run({"check", "--no-cache"});
  project_.make_dir(".quillmark/cache");
  ASSERT_EQ(0, ::mkfifo(cache_file().c_str(), 0600));
  const auto noted = run({"check"});
  EXPECT_NE(std::string::npos,
            noted.out.find("note: the cache was ignored and is rebuilt: it is not a regular "
                           "file\n"))
      << noted.out;
  EXPECT_TRUE(fs::is_regular_file(cache_file()));
  EXPECT_EQ(plain.out, run({"check"}).out);
}

TEST_F(CacheRun, CacheFolderKeepsItselfOutOfGit) {
  write_manifest(false, false);
  project_.write("src/a.rs", "// [impl->REQ-A-001]\n");
  run({"check"});
  const std::string ignore = read_all(project_.path() / ".quillmark" / "cache" / ".gitignore");
  // A line holding only * makes git ignore everything in the folder, the .gitignore itself
  // included. The leading newline in the pattern demands that the star starts its line and is not
  // the file's first.
  EXPECT_NE(std::string::npos, ignore.find("\n*\n")) << ignore;
}

TEST_F(CacheRun, CacheDirAndNoCacheDecideWhereItLives) {
  write_manifest(false, false);
  project_.write("src/a.rs", "// [impl->REQ-A-001]\n");
  // This run goes first: a default run would create .quillmark and spoil both checks for its
  // absence.
  run({"check", "--no-cache"});
  EXPECT_FALSE(fs::exists(project_.path() / ".quillmark"));
  run({"check", "--cache-dir", "elsewhere"});
  EXPECT_FALSE(fs::exists(project_.path() / ".quillmark"));
  EXPECT_TRUE(fs::exists(project_.path() / "elsewhere" / "files"));
}

// A cache that cannot be written (a read-only project, a path through a file) only costs
// the next run its speed: no error, no word, the same report.
TEST_F(CacheRun, UnwritableCacheIsSilent) {
  write_manifest(false, false);
  project_.write("src/a.rs", "// [impl->REQ-A-001]\n");
  const auto plain = run({"check", "--no-cache"});
  // quillmark.toml is a regular file, so no folder can be made below it. Unlike permission bits,
  // this stops root as well.
  const auto cached = run({"check", "--cache-dir", "quillmark.toml/cache"});
  EXPECT_EQ(plain.out, cached.out);
  EXPECT_EQ(plain.exit_code, cached.exit_code);
  EXPECT_EQ("", cached.err);
}

TEST_F(CacheRun, TwoRunsWritingAtOnceLeaveAGoodCache) {
  write_manifest(false, false);
  for (std::size_t i = 0; i < 50; ++i) {
    project_.write(fmt::format("src/f{}.rs", i), kLines[i % std::size(kLines)]);
  }
  for (std::size_t round = 0; round < 8; ++round) {
    // File number round moves on to the next line of the table, in round 5 from index 5 back to 0.
    // The text therefore differs in each round, and both runs start from an outdated entry.
    project_.write(fmt::format("src/f{}.rs", round), kLines[(round + 1) % std::size(kLines)]);
    const auto plain = run({"check", "--json", "--no-cache"});
    tool_test::ChildOutput first;
    std::thread other([&] { first = run({"check", "--json"}); });
    const auto second = run({"check", "--json"});
    // The join comes before the checks: it makes first complete, and an ASSERT that returned with
    // the thread still joinable would end the whole test program.
    other.join();
    ASSERT_EQ(plain.out, first.out);
    ASSERT_EQ(plain.out, second.out);
    expect_cache_changes_nothing(fmt::format("round {}", round));
  }
}

TEST_F(CacheRun, RunKilledWhileWritingLeavesNoTornCache) {
  write_manifest(false, false);
  for (std::size_t i = 0; i < 3000; ++i) {
    // 3000 files spread over 30 folders make a larger cache to write. File i lies in folder i %
    // 30, so the multiples of 30 edited below, up to 570, are all in d0.
    project_.write(fmt::format("src/d{}/f{}.rs", i % 30, i), kLines[i % std::size(kLines)]);
  }
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    // Changed files make the run write its cache anew.
    project_.write(fmt::format("src/d0/f{}.rs", round * 30), kLines[random() % std::size(kLines)]);
    const int pid = tool_test::start_quiet_child(QUILLMARK_PATH, {"check"}, project_.path());
    // A delay from 0 to just under 60 ms lets the kill land at different moments of the run, from
    // its start to possibly after its end.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 60'000));
    ::kill(pid, SIGKILL);
    // Waiting makes sure the killed process is gone before the next runs use the cache. It also
    // keeps the pid reserved until here, so the kill cannot hit an unrelated process even if the
    // child had already finished.
    tool_test::wait_for(pid);
    expect_cache_changes_nothing(fmt::format("round {}", round));
    if (HasFatalFailure()) {
      return;
    }
  }
}

}  // namespace
