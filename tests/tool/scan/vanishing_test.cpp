// A scan beside a build that deletes and re-creates files: a path listed and gone by the
// time it is opened no longer exists, which is no unreadable file, while every file that
// stays put is always read.
#include <fcntl.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tool/manifest/manifest.h"
#include "tool/scan/held_name.h"
#include "tool/scan/read_manifest.h"
#include "tool/scan/scan.h"

namespace {

namespace fs = std::filesystem;

// Creates and removes files, directories of files and links under `churn` until stopped.
void churn_until_stopped(const std::stop_token& stop, const fs::path& churn) {
  std::error_code ignored;
  for (unsigned round = 0; !stop.stop_requested(); ++round) {
    const fs::path directory = churn / fmt::format("d{}", round % 3);
    fs::create_directories(directory, ignored);
    for (int file = 0; file < 8; ++file) {
      const fs::path path = directory / fmt::format("f{}.rs", file);
      if (FILE* out = std::fopen(path.c_str(), "w")) {
        std::fputs("// [impl->R-GONE]\n", out);
        std::fclose(out);
      }
    }
    // Links to files that stay: the link itself comes and goes. (A link whose target goes
    // while the link stays is broken, and a finding.)
    fs::create_symlink("../../stable/f000.rs", directory / "link.rs", ignored);
    fs::remove_all(churn / fmt::format("d{}", (round + 1) % 3), ignored);
    fs::remove(directory / "f3.rs", ignored);
  }
}

TEST(ScanProject, PathsThatVanishMidScanAreLeftOutAndTheRestIsAlwaysRead) {
  const tool_test::ScratchDir project;
  project.write("quillmark.toml",
                "[[requirements]]\nid = \"R-1\"\nrequired_stages = []\n"
                "[[requirements]]\nid = \"R-GONE\"\nrequired_stages = []\n");
  std::set<std::string> stable;
  // Enough files that the scan runs on several threads.
  for (int file = 0; file < 100; ++file) {
    const std::string path = fmt::format("src/stable/f{:03}.rs", file);
    project.write(path, "// [impl->R-1]\n");
    stable.insert(path);
  }
  project.make_dir("src/churn");
  const tool::Manifest manifest = tool::read_manifest(tool::ProjectFiles(project.path()));

  std::jthread build(churn_until_stopped, project.path() / "src" / "churn");
  for (int run = 0; run < 200; ++run) {
    const tool::ScanResult result = tool::scan_project(project.path(), manifest, {"src"});
    for (const auto& unreadable : result.unreadable) {
      ADD_FAILURE() << "run " << run << ": " << unreadable.path << ": " << unreadable.reason;
    }
    std::set<std::string> found;
    for (const auto& file : result.files) {
      if (file.path.starts_with("src/stable/")) {
        found.insert(file.path);
      }
    }
    ASSERT_EQ(stable, found) << "run " << run;
  }
}

// The build's churn caught in the order that fooled a look by path: the link's directory is
// removed and made anew, link and all, between the walk finding the link and asking whether
// it is still there.
TEST(HeldName, IsGoneWhenItsDirectoryIsRemovedEvenIfMadeAnew) {
  const tool_test::ScratchDir project;
  project.write("stable/f.rs", "");
  const auto make_link = [&] {
    project.make_dir("churn/d0");
    fs::create_symlink("../../stable/f.rs", project.path() / "churn/d0/link.rs");
  };
  make_link();
  const tool::HeldName link(AT_FDCWD, (project.path() / "churn/d0/link.rs").string());
  EXPECT_FALSE(link.gone());
  fs::remove_all(project.path() / "churn/d0");
  make_link();
  EXPECT_TRUE(link.gone());

  const tool::HeldName name_only(AT_FDCWD, (project.path() / "churn/d0/link.rs").string());
  fs::remove(project.path() / "churn/d0/link.rs");
  EXPECT_TRUE(name_only.gone());
  const tool::HeldName never_there(AT_FDCWD, (project.path() / "churn/d9/link.rs").string());
  EXPECT_TRUE(never_there.gone());
}

}  // namespace
