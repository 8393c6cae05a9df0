// What a scan reports when the system fails it: each failure is made by a stand-in for the
// system that the project's files, listings, roots and links are looked at through, at one path,
// mid-walk.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tool/base/write_all.h"
#include "tool/cache/cache_store.h"
#include "tool/manifest/errors.h"
#include "tool/scan/directory.h"
#include "tool/scan/project_files.h"
#include "tool/scan/read_manifest.h"
#include "tool/scan/roots.h"
#include "tool/scan/scan.h"
#include "tool/scan/vanished.h"

namespace {

namespace fs = std::filesystem;

// How the stand-in fails the one path it is set for.
struct Fault {
  // What fails: opening the file, listing the directory, listing it after its first name,
  // looking at what is at the path by its path, or finding where the path really leads.
  enum class Kind { kOpen, kList, kListAfterFirst, kStatus, kResolve };

  Kind kind;
  std::string path;
  int error;
};

// The fault of the running case; the stand-ins are plain functions, as the system's are.
std::optional<Fault> g_fault;

tool::FileDescriptor failing_open(int directory, const std::string& path, int flags) {
  if (g_fault && g_fault->kind == Fault::Kind::kOpen && g_fault->path == path) {
    errno = g_fault->error;
    return tool::FileDescriptor();
  }
  return tool::open_beneath(directory, path, flags);
}

tool::DirectoryListing failing_list(int directory, const std::string& path, tool::LastLink last) {
  tool::DirectoryListing listing = tool::list_directory_at(directory, path, last);
  if (!g_fault || g_fault->path != path ||
      (g_fault->kind != Fault::Kind::kList && g_fault->kind != Fault::Kind::kListAfterFirst)) {
    return listing;
  }
  if (g_fault->kind == Fault::Kind::kList) {
    tool::DirectoryListing failed;
    if (tool::means_vanished(g_fault->error)) {
      failed.vanished = true;
    } else {
      failed.error = std::strerror(g_fault->error);
    }
    return failed;
  }
  // Sorted, so that which name was read before the failure does not depend on the system.
  std::sort(listing.entries.begin(), listing.entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  listing.entries.resize(1);
  listing.error = std::strerror(g_fault->error);
  return listing;
}

// Whether the running case fails `path`, a whole path into the project, in the way of `kind`.
bool fails(const fs::path& path, Fault::Kind kind) {
  return g_fault && g_fault->kind == kind && path.generic_string().ends_with("/" + g_fault->path);
}

// As the library reports a path it cannot look at: not found for a name that is not there, of
// no known kind otherwise.
fs::file_status failing_status(const fs::path& path, tool::LastLink last, std::error_code& error) {
  if (fails(path, Fault::Kind::kStatus)) {
    error.assign(g_fault->error, std::generic_category());
    return fs::file_status(g_fault->error == ENOENT ? fs::file_type::not_found
                                                    : fs::file_type::none);
  }
  return tool::path_status(path, last, error);
}

fs::path failing_resolve(const fs::path& path, std::error_code& error) {
  if (fails(path, Fault::Kind::kResolve)) {
    error.assign(g_fault->error, std::generic_category());
    return fs::path();
  }
  return tool::resolve_path(path, error);
}

tool::ProjectFiles failing_project(const fs::path& root) {
  return tool::ProjectFiles(root, tool::kDefaultFileSizeLimit, failing_open, failing_list,
                            failing_status, failing_resolve);
}

// How many bytes of the cache the disk takes before it is full.
std::size_t g_room = 0;

bool full_disk_write(int fd, std::string_view bytes) {
  const std::size_t taken = std::min(g_room, bytes.size());
  g_room -= taken;
  tool::write_all(fd, bytes.substr(0, taken));
  if (taken < bytes.size()) {
    errno = ENOSPC;
    return false;
  }
  return true;
}

// Each file of `directory` by name, with its bytes.
std::map<std::string, std::string> contents_of(const fs::path& directory) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file()) {
      std::ostringstream bytes;
      bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
      contents[fs::relative(entry.path(), directory).generic_string()] = bytes.str();
    }
  }
  return contents;
}

// "path:line:id" of each tag the scan found.
std::vector<std::string> tags_of(const tool::ScanResult& result) {
  std::vector<std::string> tags;
  for (const auto& file : result.files) {
    for (const auto& tag : file.tags) {
      tags.push_back(fmt::format("{}:{}:{}", file.path, tag.line, tag.id));
    }
  }
  return tags;
}

class FailingSystem : public testing::Test {
 protected:
  FailingSystem() {
    project_.write("quillmark.toml", "[[requirements]]\nid = \"R-1\"\nrequired_stages = []\n");
    for (const char* path : {"src/a.rs", "src/b.rs", "src/d/c.rs", "src/d/e.rs"}) {
      project_.write(path, "// [impl->R-1]\n");
    }
    fs::create_symlink("d/c.rs", project_.path() / "src/l.rs");
  }

  ~FailingSystem() override { g_fault.reset(); }

  tool_test::ScratchDir project_;
};

// The user sees each path that could not be read with the system's reason, and the rest of the
// tree scanned; a path gone since it was listed is left out without a word.
TEST_F(FailingSystem, EachFailureIsReportedAtItsPathAndTheRestIsScanned) {
  struct Row {
    const char* what;
    Fault fault;
    // "path: reason" of each unreadable path.
    std::vector<std::string> unreadable;
    // The files whose tags were found.
    std::vector<std::string> files;
  };

  const std::vector<std::string> all = {"src/a.rs", "src/b.rs", "src/d/c.rs", "src/d/e.rs",
                                        "src/l.rs"};
  const std::vector<std::string> unlinked = {"src/a.rs", "src/b.rs", "src/d/c.rs", "src/d/e.rs"};
  const std::string denied = std::strerror(EACCES);
  const std::string io = std::strerror(EIO);
  const Row rows[] = {
      {"nothing fails", {Fault::Kind::kOpen, "", 0}, {}, all},
      {"a file denied",
       {Fault::Kind::kOpen, "src/b.rs", EACCES},
       {"src/b.rs: " + denied},
       {"src/a.rs", "src/d/c.rs", "src/d/e.rs", "src/l.rs"}},
      {"a file that fails to open",
       {Fault::Kind::kOpen, "src/d/c.rs", EIO},
       {"src/d/c.rs: " + io},
       {"src/a.rs", "src/b.rs", "src/d/e.rs", "src/l.rs"}},
      {"a file gone since it was listed",
       {Fault::Kind::kOpen, "src/a.rs", ENOENT},
       {},
       {"src/b.rs", "src/d/c.rs", "src/d/e.rs", "src/l.rs"}},
      {"a directory denied",
       {Fault::Kind::kList, "src/d", EACCES},
       {"src/d: " + denied},
       {"src/a.rs", "src/b.rs", "src/l.rs"}},
      {"the scan root denied", {Fault::Kind::kList, "src", EACCES}, {"src: " + denied}, {}},
      {"a directory gone mid-walk",
       {Fault::Kind::kList, "src/d", ENOENT},
       {},
       {"src/a.rs", "src/b.rs", "src/l.rs"}},
      {"a listing that fails after its first name",
       {Fault::Kind::kListAfterFirst, "src/d", EIO},
       {"src/d: " + io},
       {"src/a.rs", "src/b.rs", "src/d/c.rs", "src/l.rs"}},
      // A link that still stands after a second try is broken; where it leads is not asked.
      {"a link whose target is denied",
       {Fault::Kind::kStatus, "src/l.rs", EACCES},
       {"src/l.rs: broken link: " + denied},
       unlinked},
      {"a link round a loop",
       {Fault::Kind::kStatus, "src/l.rs", ELOOP},
       {"src/l.rs: broken link: " + std::string(std::strerror(ELOOP))},
       unlinked},
      {"a link whose real place is denied",
       {Fault::Kind::kResolve, "src/l.rs", EACCES},
       {"src/l.rs: " + denied},
       unlinked},
      {"a link whose real place goes round a loop",
       {Fault::Kind::kResolve, "src/l.rs", ELOOP},
       {"src/l.rs: " + std::string(std::strerror(ELOOP))},
       unlinked},
      {"the scan root denied at the first look",
       {Fault::Kind::kStatus, "src", EACCES},
       {"src: " + denied},
       {}},
      {"the scan root gone at the first look",
       {Fault::Kind::kStatus, "src", ENOENT},
       {"src: " + std::string(std::strerror(ENOENT))},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    g_fault = row.fault;
    const tool::ProjectFiles project = failing_project(project_.path());
    const tool::Manifest manifest = tool::read_manifest(project);
    const tool::ScanResult result = tool::scan_project(project, manifest, {"src"});
    std::vector<std::string> unreadable;
    for (const auto& path : result.unreadable) {
      unreadable.push_back(fmt::format("{}: {}", path.path, path.reason));
    }
    std::vector<std::string> files;
    for (const auto& file : result.files) {
      files.push_back(file.path);
    }
    EXPECT_EQ(row.unreadable, unreadable);
    EXPECT_EQ(row.files, files);
    EXPECT_EQ(row.files.size(), result.files_scanned);
  }
}

// A root of [scan] that the system fails at its first check is the manifest's error at the
// root's place, worded as for the user.
TEST_F(FailingSystem, ARootTheFirstCheckFailsIsAManifestErrorAtTheRoot) {
  struct Row {
    const char* what;
    Fault fault;
    std::string message;
  };

  const Row rows[] = {
      // A root the system will not show is not called missing: the reason is named.
      {"the root denied",
       {Fault::Kind::kStatus, "src", EACCES},
       "scan root \"src\": " + std::string(std::strerror(EACCES))},
      {"the root gone",
       {Fault::Kind::kStatus, "src", ENOENT},
       "scan root \"src\" does not exist (create it or remove it from roots)"},
      {"the root's real place denied",
       {Fault::Kind::kResolve, "src", EACCES},
       "scan root \"src\": " + std::string(std::strerror(EACCES))},
      {"the root's real place gone",
       {Fault::Kind::kResolve, "src", ENOENT},
       "scan root \"src\": " + std::string(std::strerror(ENOENT))},
  };
  project_.write("quillmark.toml",
                 "[scan]\nroots = [\"src\"]\n\n[[requirements]]\nid = \"R-1\"\n"
                 "required_stages = []\n");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    g_fault = row.fault;
    const tool::ProjectFiles project = failing_project(project_.path());
    const tool::Manifest manifest = tool::read_manifest(project);
    try {
      tool::resolve_roots(project, manifest);
      ADD_FAILURE() << "the root was taken";
    } catch (const tool::ManifestError& error) {
      EXPECT_EQ(row.message, error.message());
      EXPECT_EQ(2U, error.where().line);
    }
  }
}

// A disk full when the scan writes its cache again: the scan reports what the tree holds, the
// cache that was there stays whole for the next run, and the user is told nothing of it.
TEST_F(FailingSystem, AFullDiskAtTheCacheWriteLeavesTheResultAndTheCacheThatWasThere) {
  const tool_test::ScratchDir cache;
  tool::ScanOptions options;
  options.cache_directory = tool::CacheFolder{cache.path(), {}};
  const tool::ProjectFiles project(project_.path());
  const tool::Manifest manifest = tool::read_manifest(project);
  ASSERT_TRUE(tool::scan_project(project, manifest, {"src"}, options).notes.empty());
  const auto written = contents_of(cache.path());
  ASSERT_FALSE(written.empty());
  // A changed file, so that the cache is written again.
  project_.write("src/b.rs", "// [impl->R-1]\n// [impl->R-1]\n");
  const tool::ScanResult uncached = tool::scan_project(project, manifest, {"src"});

  options.write_cache = full_disk_write;
  for (const std::size_t room : {std::size_t{0}, std::size_t{24}}) {
    SCOPED_TRACE(room);
    g_room = room;
    const tool::ScanResult result = tool::scan_project(project, manifest, {"src"}, options);
    EXPECT_EQ(tags_of(uncached), tags_of(result));
    EXPECT_EQ(uncached.files_scanned, result.files_scanned);
    EXPECT_TRUE(result.unreadable.empty());
    EXPECT_TRUE(result.notes.empty());
    EXPECT_EQ(written, contents_of(cache.path()));
  }

  // The next run takes the cache that was there, not one it ignores with a note, and reads the
  // changed file anew.
  options.write_cache = tool::write_all;
  const tool::ScanResult next = tool::scan_project(project, manifest, {"src"}, options);
  EXPECT_TRUE(next.notes.empty());
  EXPECT_EQ(tags_of(uncached), tags_of(next));
}

}  // namespace
