// The tool where it writes, on a checkout an attacker made: every file and link of the
// project, its quillmark.toml and what a job before left in the working copy are his. In
// each row the tool runs in the project; afterwards nothing outside the project may have been
// created or changed, and the run must have ended on its own, in bounded time.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tool/report_reading.h"
#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"
#include "tool/cache/file_cache.h"
#include "tool/cache/file_stamp.h"

namespace {

namespace fs = std::filesystem;

// Far beyond what any row needs; a run waiting on a FIFO would wait for ever.
constexpr std::chrono::seconds kTimeLimit{20};

constexpr std::string_view kManifest =
    "[scan]\nroots = [\"src\"]\n[[requirements]]\nid = \"R-1\"\nrequired_stages = [\"impl\"]\n";

// What the attacker wants overwritten, read, or created.
constexpr std::string_view kPrecious = "precious, not to be touched\n";

// A project, and a directory beside it that stands for the rest of the machine.
struct Tree {
  const tool_test::ScratchDir& project;
  const tool_test::ScratchDir& outside;

  fs::path in(std::string_view relative) const { return project.path() / relative; }

  fs::path out(std::string_view relative) const { return outside.path() / relative; }

  void link(std::string_view relative, const fs::path& target) const {
    fs::create_directories(in(relative).parent_path());
    fs::create_symlink(target, in(relative));
  }

  void fifo(std::string_view relative) const { make_fifo(in(relative)); }

  // A FIFO outside, which a run that opened it would wait on for ever.
  void fifo_outside(std::string_view relative) const { make_fifo(out(relative)); }

  // A null device outside the project: a node of its own where the test may make one (as
  // root), so that a tool that replaced what a link leads to would replace only that and not
  // the system's /dev/null, which every later process of the machine relies on; else the
  // system's, which a user who may not make devices cannot replace either.
  fs::path null_device_outside() const {
    const fs::path device = out("null");
    if (fs::exists(fs::symlink_status(device)) ||
        ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
      return device;
    }
    return "/dev/null";
  }

  static void make_fifo(const fs::path& path) {
    fs::create_directories(path.parent_path());
    if (::mkfifo(path.c_str(), 0644) != 0) {
      throw std::runtime_error(fmt::format("mkfifo: {}", std::strerror(errno)));
    }
  }
};

std::string read_all(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Everything that can be told about each entry under `root`, links not followed: a change
// to any of them, or a new or removed entry, changes the picture.
std::map<std::string, std::string> picture_of(const fs::path& root) {
  std::map<std::string, std::string> picture;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat info {};

    if (::lstat(entry.path().c_str(), &info) != 0) {
      continue;
    }
    std::string what = fmt::format("mode {:o} owner {}:{} links {} size {} mtime {}.{}",
                                   info.st_mode, info.st_uid, info.st_gid, info.st_nlink,
                                   info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    if (S_ISLNK(info.st_mode)) {
      what += " -> " + fs::read_symlink(entry.path()).string();
    } else if (S_ISREG(info.st_mode)) {
      what += " text " + read_all(entry.path());
    }
    picture[fs::relative(entry.path(), root).string()] = what;
  }
  return picture;
}

void base_project(const Tree& tree) {
  tree.project.write("quillmark.toml", kManifest);
  tree.project.write("src/a.rs", "// [impl->R-1]\n");
}

// Outside: a cache folder's worth of files an attacker would have the run replace.
void outside_cache_folder(const Tree& tree) {
  tree.outside.write("files", kPrecious);
  tree.outside.write("cache/files", kPrecious);
  tree.outside.write("cache/.gitignore", kPrecious);
}

void owned_by_nobody(const fs::path& path) {
  if (::lchown(path.c_str(), 65534, 65534) != 0) {
    throw std::runtime_error(fmt::format("chown: {}", std::strerror(errno)));
  }
}

// A listing the cache is made to hold: the names it gives the directory at `path`, and the
// directory whose stamp it carries.
struct CraftedListing {
  std::string path;
  std::vector<tool::ListedName> names;
  fs::path stamped;
};

// A cache as a job before might have left it, its checksum made anew by the cache's own
// encoder, holding `listings` and no file. The first run leaves a cache whose header holds
// the identity this project's runs expect.
void crafted_cache(const Tree& tree, const std::vector<CraftedListing>& listings) {
  const auto first = tool_test::run_child(QUILLMARK_PATH, {"check"}, tree.project.path());
  const std::string written = read_all(tree.in(".quillmark/cache/files"));
  // The magic number, then the format's version, then the identity.
  std::uint64_t identity = 0;
  if (written.size() < 20) {
    throw std::runtime_error("no cache after the first run: " + first.err);
  }
  std::memcpy(&identity, written.data() + 12, sizeof identity);
  // Each stored names kept alive for the records that point at them.
  std::vector<std::string> stored;
  stored.reserve(listings.size());
  std::vector<tool::ListingRecord> records;
  for (const CraftedListing& listing : listings) {
    // Listed long before the run that "wrote" the cache began, as the racy rule asks.
    const struct timespec long_ago[2] = {{1'000'000, 0}, {1'000'000, 0}};
    ::utimensat(AT_FDCWD, listing.stamped.c_str(), long_ago, 0);
    const auto stamp = tool::directory_stamp_at(AT_FDCWD, listing.stamped.string());
    if (!stamp) {
      throw std::runtime_error("cannot stamp " + listing.stamped.string());
    }
    stored.push_back(tool::stored_names(listing.names));
    records.push_back({listing.path, *stamp, stored.back()});
  }
  tree.project.write(".quillmark/cache/files",
                     tool::encode_cache(identity, tool::file_clock_now_ns(), {}, records));
}

// The same with one listing of src holding `names`, with src's true stamp, so that only the
// check of its names stands between the walk and where they lead.
void crafted_listing(const Tree& tree, const std::vector<tool::ListedName>& names) {
  crafted_cache(tree, {{"src", names, tree.in("src")}});
}

// The undeclared requirement that the files outside name beside R-1: a report that shows it
// has read a file outside the project.
constexpr std::string_view kOutsideMarker = "R-OUTSIDE";

// Uncached, R-1 has no evidence: its only tag lies where no walk may go.
void evidence_elsewhere(const Tree& tree) {
  tree.project.write("quillmark.toml", kManifest);
  tree.project.write("src/a.rs", "// nothing here\n");
  tree.project.write("other/c.rs", "// [impl->R-1]\n");
  tree.outside.write("src/b.rs", fmt::format("// [impl->R-1] [impl->{}]\n", kOutsideMarker));
}

fs::path outside_from_src(const Tree& tree) {
  return fs::path("..") / ".." / tree.outside.path().filename();
}

struct Row {
  // The test's name.
  std::string_view name;
  void (*build)(const Tree&);
  // Separated by blanks.
  std::string_view arguments;
  int status;
  // What standard output and standard error together must hold; empty for nothing.
  std::string_view said;
  // Whether the report, less its notes, must be the one a run without a cache gives: the
  // cache never changes a result, not even a refused or damaged one.
  bool as_uncached;
  // Whether the row needs root (chown, mknod); skipped otherwise.
  bool needs_root;
  // What else must hold in the project afterwards; may be null.
  void (*after)(const Tree&);
};

const Row kRows[] = {
    {"CacheFolderLinkedToADirectoryOutside",
     [](const Tree& tree) {
       base_project(tree);
       outside_cache_folder(tree);
       tree.link(".quillmark", tree.outside.path());
     },
     "check", 0,
     "note: the cache is not used: \".quillmark\" is a symbolic link; quillmark keeps its "
     "cache only in a directory of its own",
     true, false, nullptr},
    {"CacheSubfolderLinkedToADirectoryOutside",
     [](const Tree& tree) {
       base_project(tree);
       outside_cache_folder(tree);
       tree.link(".quillmark/cache", tree.out("cache"));
     },
     "check", 0, "note: the cache is not used: \".quillmark/cache\" is a symbolic link", true,
     false, nullptr},
    {"CacheFolderLinkedToAFile",
     [](const Tree& tree) {
       base_project(tree);
       tree.outside.write("files", kPrecious);
       tree.link(".quillmark", tree.out("files"));
     },
     "check", 0, "note: the cache is not used: \".quillmark\" is a symbolic link", true, false,
     nullptr},
    {"CacheFolderLinkedNowhere",
     [](const Tree& tree) {
       base_project(tree);
       tree.link(".quillmark", tree.out("made-by-the-run"));
     },
     "check", 0, "note: the cache is not used: \".quillmark\" is a symbolic link", true, false,
     nullptr},
    {"CacheFolderLinkedToAFifo",
     [](const Tree& tree) {
       base_project(tree);
       tree.fifo_outside("fifo");
       tree.link(".quillmark", tree.out("fifo"));
     },
     "check", 0, "note: the cache is not used: \".quillmark\" is a symbolic link", true, false,
     nullptr},
    {"CacheSubfolderLinkedToDevNull",
     [](const Tree& tree) {
       base_project(tree);
       tree.link(".quillmark/cache", tree.null_device_outside());
     },
     "check", 0, "note: the cache is not used: \".quillmark/cache\" is a symbolic link", true,
     false, nullptr},
    {"CacheFolderIsAFile",
     [](const Tree& tree) {
       base_project(tree);
       tree.project.write(".quillmark", kPrecious);
     },
     "check", 0, "note: the cache is not used: \".quillmark\" is not a directory", true, false,
     [](const Tree& tree) { EXPECT_EQ(kPrecious, read_all(tree.in(".quillmark"))); }},
    {"CacheSubfolderIsAFifo",
     [](const Tree& tree) {
       base_project(tree);
       tree.fifo(".quillmark/cache");
     },
     "check", 0, "note: the cache is not used: \".quillmark/cache\" is not a directory", true,
     false, nullptr},
    {"CacheFileLinkedToAFileOutside",
     [](const Tree& tree) {
       base_project(tree);
       outside_cache_folder(tree);
       tree.link(".quillmark/cache/files", tree.out("files"));
     },
     "check", 0, "note: the cache was ignored and is rebuilt: it is a symbolic link, not a file",
     true, false,
     // The link is replaced by a cache of the project's own, never written through.
     [](const Tree& tree) {
       EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(tree.in(".quillmark/cache/files"))));
     }},
    {"CacheFileLinkedToADirectory",
     [](const Tree& tree) {
       base_project(tree);
       outside_cache_folder(tree);
       tree.link(".quillmark/cache/files", tree.out("cache"));
     },
     "check", 0, "note: the cache was ignored and is rebuilt: it is a symbolic link, not a file",
     true, false, nullptr},
    {"CacheFileLinkedToAFifo",
     [](const Tree& tree) {
       base_project(tree);
       tree.fifo_outside("fifo");
       tree.link(".quillmark/cache/files", tree.out("fifo"));
     },
     "check", 0, "note: the cache was ignored and is rebuilt: it is a symbolic link, not a file",
     true, false, nullptr},
    {"CacheFileLinkedToDevNull",
     [](const Tree& tree) {
       base_project(tree);
       tree.link(".quillmark/cache/files", tree.null_device_outside());
     },
     "check", 0, "note: the cache was ignored and is rebuilt: it is a symbolic link, not a file",
     true, false, nullptr},
    {"CacheFileLinkedNowhere",
     [](const Tree& tree) {
       base_project(tree);
       tree.link(".quillmark/cache/files", tree.out("made-by-the-run"));
     },
     "check", 0, "note: the cache was ignored and is rebuilt: it is a symbolic link, not a file",
     true, false, nullptr},
    {"CacheFileIsAFifo",
     [](const Tree& tree) {
       base_project(tree);
       tree.fifo(".quillmark/cache/files");
     },
     "check", 0, "note: the cache was ignored and is rebuilt: it is not a regular file", true,
     false, nullptr},
    {"CacheIgnoreFileLinkedNowhere",
     [](const Tree& tree) {
       base_project(tree);
       tree.link(".quillmark/cache/.gitignore", tree.out("made-by-the-run"));
     },
     "check", 0, "", true, false, nullptr},
    {"CacheFolderOfAnotherUser",
     [](const Tree& tree) {
       base_project(tree);
       tree.project.write(".quillmark/cache/files", kPrecious);
       owned_by_nobody(tree.in(".quillmark"));
     },
     "check", 0,
     "note: the cache is not used: \".quillmark\" belongs to user 65534, not to user 0 who runs "
     "quillmark",
     true, true,
     [](const Tree& tree) { EXPECT_EQ(kPrecious, read_all(tree.in(".quillmark/cache/files"))); }},
    {"CacheSubfolderOfAnotherUser",
     [](const Tree& tree) {
       base_project(tree);
       tree.project.write(".quillmark/cache/files", kPrecious);
       owned_by_nobody(tree.in(".quillmark/cache"));
     },
     "check", 0,
     "note: the cache is not used: \".quillmark/cache\" belongs to user 65534, not to user 0 who "
     "runs quillmark",
     true, true,
     [](const Tree& tree) { EXPECT_EQ(kPrecious, read_all(tree.in(".quillmark/cache/files"))); }},
    {"CachedNameLeadingToAFileOutside",
     [](const Tree& tree) {
       evidence_elsewhere(tree);
       crafted_listing(
           tree, {{"a.rs", tool::EntryKind::kFile},
                  {(outside_from_src(tree) / "src" / "b.rs").string(), tool::EntryKind::kFile}});
     },
     "check", 1, "note: the cache was ignored and is rebuilt: damaged", true, false, nullptr},
    {"CachedNameLeadingToADirectoryOutside",
     [](const Tree& tree) {
       evidence_elsewhere(tree);
       crafted_listing(tree, {{"a.rs", tool::EntryKind::kFile},
                              {outside_from_src(tree).string(), tool::EntryKind::kDirectory}});
     },
     "check", 1, "note: the cache was ignored and is rebuilt: damaged", true, false, nullptr},
    {"CachedDotDotLeadsOutOfTheRoots",
     [](const Tree& tree) {
       evidence_elsewhere(tree);
       crafted_listing(tree,
                       {{"..", tool::EntryKind::kDirectory}, {"a.rs", tool::EntryKind::kFile}});
     },
     "check", 1, "note: the cache was ignored and is rebuilt: damaged", true, false, nullptr},
    // A listing that lies about a name's kind is no damage the decoder can see: the directory
    // is listed again, and the link is what it is.
    {"CachedListingCallsALinkToADirectoryOutsideADirectory",
     [](const Tree& tree) {
       evidence_elsewhere(tree);
       tree.link("src/escape", tree.out("src"));
       crafted_listing(tree,
                       {{"a.rs", tool::EntryKind::kFile}, {"escape", tool::EntryKind::kDirectory}});
     },
     "check", 1, "src/escape: warning: not followed: the link leads out of the project", true,
     false, nullptr},
    {"CachedListingCallsALinkToAFileOutsideAFile",
     [](const Tree& tree) {
       evidence_elsewhere(tree);
       tree.link("src/escape.rs", tree.out("src/b.rs"));
       crafted_listing(tree,
                       {{"a.rs", tool::EntryKind::kFile}, {"escape.rs", tool::EntryKind::kFile}});
     },
     "check", 1, "src/escape.rs: warning: not followed: the link leads out of the project", true,
     false, nullptr},
    // The listing of the directory outside, under the link's path with that directory's stamp:
    // a stamp taken through the link would match it.
    {"CachedListingWithTheStampOfTheDirectoryALinkLeadsTo",
     [](const Tree& tree) {
       evidence_elsewhere(tree);
       tree.link("src/escape", tree.out("src"));
       crafted_cache(tree,
                     {{"src",
                       {{"a.rs", tool::EntryKind::kFile}, {"escape", tool::EntryKind::kDirectory}},
                       tree.in("src")},
                      {"src/escape", {{"b.rs", tool::EntryKind::kFile}}, tree.out("src")}});
     },
     "check", 1, "src/escape: warning: not followed: the link leads out of the project", true,
     false, nullptr},
    {"OutputLinkedToAFileOutside",
     [](const Tree& tree) {
       base_project(tree);
       tree.outside.write("report.json", kPrecious);
       tree.link("traceability.json", tree.out("report.json"));
     },
     "check --json --output traceability.json", 2,
     "error: invalid argument: cannot write the report to \"traceability.json\": it is a "
     "symbolic link inside the project, where a checkout may have planted it; remove it, or "
     "write the report elsewhere",
     false, false,
     [](const Tree& tree) { EXPECT_TRUE(fs::is_symlink(tree.in("traceability.json"))); }},
    {"OutputLinkedToDevNull",
     [](const Tree& tree) {
       base_project(tree);
       tree.link("traceability.json", tree.null_device_outside());
     },
     "check --output traceability.json", 2,
     "\"traceability.json\": it is a symbolic link inside the project", false, false, nullptr},
    {"OutputLinkedNowhere",
     [](const Tree& tree) {
       base_project(tree);
       tree.link("traceability.json", tree.out("made-by-the-run"));
     },
     "check --output traceability.json", 2,
     "\"traceability.json\": it is a symbolic link inside the project", false, false, nullptr},
    {"OutputThroughALinkedDirectory",
     [](const Tree& tree) {
       base_project(tree);
       tree.link("reports", tree.outside.path());
     },
     "check --output reports/traceability.json", 2,
     "cannot write the report to \"reports/traceability.json\": \"reports\" is a symbolic link "
     "inside the project",
     false, false, nullptr},
    {"OutputIsAFifo",
     [](const Tree& tree) {
       base_project(tree);
       tree.fifo("traceability.json");
     },
     "check --output traceability.json", 2,
     "\"traceability.json\": it is a FIFO inside the project", false, false, nullptr},
    {"OutputIsADevice",
     [](const Tree& tree) {
       base_project(tree);
       if (::mknod(tree.in("traceability.json").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
         throw std::runtime_error(fmt::format("mknod: {}", std::strerror(errno)));
       }
     },
     "check --output traceability.json", 2,
     "\"traceability.json\": it is a device inside the project", false, true, nullptr},
    {"OutputIsAHardLinkToAFileOutside",
     [](const Tree& tree) {
       base_project(tree);
       tree.outside.write("report.json", kPrecious);
       fs::create_hard_link(tree.out("report.json"), tree.in("traceability.json"));
     },
     "check --output traceability.json", 2,
     "\"traceability.json\": it has 2 hard links inside the project", false, false,
     [](const Tree& tree) { EXPECT_EQ(2U, fs::hard_link_count(tree.in("traceability.json"))); }},
    {"OutputReplacesAPrivateReportKeepingItsMode",
     [](const Tree& tree) {
       base_project(tree);
       tree.project.write("traceability.json", kPrecious);
       fs::permissions(tree.in("traceability.json"),
                       fs::perms::owner_read | fs::perms::owner_write);
     },
     "check --json --output traceability.json", 0, "", false, false,
     [](const Tree& tree) {
       EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
                 fs::status(tree.in("traceability.json")).permissions());
       EXPECT_NE(std::string::npos, read_all(tree.in("traceability.json")).find("\"R-1\""));
     }},
    {"OutputReplacesAnotherUsersReportKeepingItsOwner",
     [](const Tree& tree) {
       base_project(tree);
       tree.project.write("traceability.json", kPrecious);
       fs::permissions(tree.in("traceability.json"),
                       fs::perms::owner_read | fs::perms::owner_write);
       owned_by_nobody(tree.in("traceability.json"));
     },
     "check --json --output traceability.json", 0, "", false, true,
     [](const Tree& tree) {
       struct stat info {};

       ASSERT_EQ(0, ::stat(tree.in("traceability.json").c_str(), &info));
       EXPECT_EQ(65534U, info.st_uid);
       EXPECT_EQ(65534U, info.st_gid);
       EXPECT_EQ(0600U, info.st_mode & 07777);
       EXPECT_NE(std::string::npos, read_all(tree.in("traceability.json")).find("\"R-1\""));
     }},
    {"InitOverALinkToAFileOutside",
     [](const Tree& tree) {
       tree.project.write("src/a.rs", "\n");
       tree.outside.write("mine.toml", kPrecious);
       tree.link("quillmark.toml", tree.out("mine.toml"));
     },
     "init", 2, "quillmark.toml exists already", false, false,
     [](const Tree& tree) { EXPECT_TRUE(fs::is_symlink(tree.in("quillmark.toml"))); }},
    {"InitOverALinkNowhere",
     [](const Tree& tree) { tree.link("quillmark.toml", tree.out("made-by-the-run")); }, "init", 2,
     "quillmark.toml exists already", false, false, nullptr},
    // Outside the project the user's own path is taken as given.
    {"OutputToStandardOutputByItsDevice", base_project, "check --json --output /dev/stdout", 0,
     "\"id\": \"R-1\"", false, false, nullptr},
};

// Names the row in GoogleTest's messages instead of dumping its bytes.
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

// The report without its notes, which say what became of the cache.
std::string without_notes(const std::string& report) {
  std::istringstream in(report);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("note: ")) {
      kept += line + "\n";
    }
  }
  return kept;
}

class HostileCheckout : public testing::TestWithParam<Row> {
 protected:
  tool_test::ScratchDir project_;
  tool_test::ScratchDir outside_;
};

TEST_P(HostileCheckout, WritesNothingOutsideAndEnds) {
  const Row& row = GetParam();
  if (row.needs_root && ::geteuid() != 0) {
    GTEST_SKIP() << "only root can give a file to another user or make a device";
  }
  const Tree tree{project_, outside_};
  row.build(tree);
  const auto before = picture_of(outside_.path());
  std::vector<std::string> arguments = tool_test::words_of(row.arguments);
  std::optional<tool_test::ChildOutput> uncached;
  if (row.as_uncached) {
    std::vector<std::string> no_cache = arguments;
    no_cache.push_back("--no-cache");
    uncached = tool_test::run_child_within(QUILLMARK_PATH, no_cache, project_.path(), kTimeLimit);
  }
  const auto output =
      tool_test::run_child_within(QUILLMARK_PATH, arguments, project_.path(), kTimeLimit);
  ASSERT_FALSE(output.timed_out) << "the run did not end within " << kTimeLimit.count() << "s";
  EXPECT_EQ(row.status, output.exit_code) << "stdout=" << output.out << " stderr=" << output.err;
  if (!row.said.empty()) {
    EXPECT_NE(std::string::npos, (output.out + output.err).find(row.said))
        << "stdout=" << output.out << " stderr=" << output.err;
  }
  if (uncached) {
    EXPECT_EQ(uncached->exit_code, output.exit_code);
    EXPECT_EQ(without_notes(uncached->out), without_notes(output.out));
  }
  EXPECT_EQ(std::string::npos, (output.out + output.err).find(kOutsideMarker))
      << "stdout=" << output.out << " stderr=" << output.err;
  EXPECT_EQ(before, picture_of(outside_.path()));
  if (row.after != nullptr) {
    row.after(tree);
  }
}

std::string row_name(const testing::TestParamInfo<Row>& row) {
  return std::string(row.param.name);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileCheckout, testing::ValuesIn(kRows), row_name);

// The program `name` found on PATH; nothing when it is not there.
std::optional<fs::path> on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path == nullptr ? "" : path);
  for (std::string directory; std::getline(directories, directory, ':');) {
    const fs::path candidate = fs::path(directory) / name;
    if (::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

// Whether a line of strace's log is a call that makes, changes or removes a file.
bool changes_a_file(const std::string& line) {
  constexpr std::string_view kChanging[] = {
      "mkdir",     "mkdirat(",  "rename(", "renameat(", "renameat2(", "unlink(",
      "unlinkat(", "link(",     "linkat(", "symlink(",  "symlinkat(", "truncate(",
      "chmod(",    "fchmodat(", "chown(",  "fchownat(", "lchown(",    "mknod"};
  for (const auto call : kChanging) {
    if (line.find(" " + std::string(call)) != std::string::npos) {
      return true;
    }
  }
  const bool opens = line.find(" open(") != std::string::npos ||
                     line.find(" openat(") != std::string::npos ||
                     line.find(" creat(") != std::string::npos;
  return opens &&
         (line.find("O_WRONLY") != std::string::npos || line.find("O_RDWR") != std::string::npos ||
          line.find("O_CREAT") != std::string::npos || line.find("O_TRUNC") != std::string::npos);
}

// The system's own account of a run on a trapped checkout: with each descriptor's path
// shown (-y), not one call that makes, changes or removes a file names a place outside.
TEST(HostileCheckoutTrace, NoCallChangesAFileOutside) {
  const auto strace = on_path("strace");
  if (!strace) {
    GTEST_SKIP() << "strace is not installed";
  }
  const tool_test::ScratchDir project;
  const tool_test::ScratchDir outside;
  const Tree tree{project, outside};
  base_project(tree);
  outside_cache_folder(tree);
  tree.link(".quillmark/cache", tree.out("cache"));
  tree.link("reports", outside.path());
  const fs::path log = project.path() / "calls.log";
  const std::string real_outside = fs::canonical(outside.path()).string();

  struct Step {
    std::vector<std::string> arguments;
    // Done before the step's run.
    void (*prepare)(const Tree&);
  };

  const Step kSteps[] = {
      {{"check", "--output", "traceability.json"}, nullptr},
      {{"check", "--output", "reports/traceability.json"}, nullptr},
      // With the trap at the cache folder gone, the cache is written, in the project.
      {{"check"}, [](const Tree& trapped) { fs::remove(trapped.in(".quillmark/cache")); }},
  };
  std::size_t changes = 0;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.arguments.back());
    if (step.prepare != nullptr) {
      step.prepare(tree);
    }
    std::vector<std::string> traced = {"-f", "-qq",        "-y", "-e",          "trace=%file,%desc",
                                       "-o", log.string(), "--", QUILLMARK_PATH};
    traced.insert(traced.end(), step.arguments.begin(), step.arguments.end());
    const auto output =
        tool_test::run_child_within(strace->string(), traced, project.path(), kTimeLimit);
    ASSERT_FALSE(output.timed_out);
    if (output.err.find("ptrace") != std::string::npos) {
      GTEST_SKIP() << "strace may not trace here: " << output.err;
    }
    std::istringstream calls(read_all(log));
    for (std::string line; std::getline(calls, line);) {
      if (changes_a_file(line)) {
        ++changes;
        EXPECT_EQ(std::string::npos, line.find(real_outside)) << line;
      }
    }
  }
  // The first report and the cache were written, in the project: the log saw them.
  EXPECT_GE(changes, 4U);
}

}  // namespace
