// What a scan reports when the system fails it: each failure is made by a stand-in for the
// system that the project's files and listings are read through, at one path, mid-walk.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tool/scan/directory.h"
#include "tool/scan/project_files.h"
#include "tool/scan/read_manifest.h"
#include "tool/scan/scan.h"
#include "tool/scan/vanished.h"

namespace {

// How the stand-in fails the one path it is set for.
struct Fault {
  // What fails: opening the file, listing the directory, or listing it after its first name.
  enum class Kind { kOpen, kList, kListAfterFirst };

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
  if (!g_fault || g_fault->path != path || g_fault->kind == Fault::Kind::kOpen) {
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

class FailingSystem : public testing::Test {
 protected:
  FailingSystem() {
    project_.write("quillmark.toml", "[[requirements]]\nid = \"R-1\"\nrequired_stages = []\n");
    for (const char* path : {"src/a.rs", "src/b.rs", "src/d/c.rs", "src/d/e.rs"}) {
      project_.write(path, "// [impl->R-1]\n");
    }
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

  const std::vector<std::string> all = {"src/a.rs", "src/b.rs", "src/d/c.rs", "src/d/e.rs"};
  const std::string denied = std::strerror(EACCES);
  const std::string io = std::strerror(EIO);
  const Row rows[] = {
      {"nothing fails", {Fault::Kind::kOpen, "", 0}, {}, all},
      {"a file denied",
       {Fault::Kind::kOpen, "src/b.rs", EACCES},
       {"src/b.rs: " + denied},
       {"src/a.rs", "src/d/c.rs", "src/d/e.rs"}},
      {"a file that fails to open",
       {Fault::Kind::kOpen, "src/d/c.rs", EIO},
       {"src/d/c.rs: " + io},
       {"src/a.rs", "src/b.rs", "src/d/e.rs"}},
      {"a file gone since it was listed",
       {Fault::Kind::kOpen, "src/a.rs", ENOENT},
       {},
       {"src/b.rs", "src/d/c.rs", "src/d/e.rs"}},
      {"a directory denied",
       {Fault::Kind::kList, "src/d", EACCES},
       {"src/d: " + denied},
       {"src/a.rs", "src/b.rs"}},
      {"the scan root denied", {Fault::Kind::kList, "src", EACCES}, {"src: " + denied}, {}},
      {"a directory gone mid-walk",
       {Fault::Kind::kList, "src/d", ENOENT},
       {},
       {"src/a.rs", "src/b.rs"}},
      {"a listing that fails after its first name",
       {Fault::Kind::kListAfterFirst, "src/d", EIO},
       {"src/d: " + io},
       {"src/a.rs", "src/b.rs", "src/d/c.rs"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    g_fault = row.fault;
    const tool::ProjectFiles project(project_.path(), tool::kDefaultFileSizeLimit, failing_open,
                                     failing_list);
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

}  // namespace
