// scan_project on a tree large enough to be read by several threads while it is walked: the
// outcome must not depend on which thread read which file, nor on the walk's order.
#include "tool/scan/scan.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tool/manifest/manifest.h"
#include "tool/scan/read_manifest.h"

namespace {

// Names whose walk order differs from their sorted order: the walk enters "a" before it
// reaches "a.rs" and "a-b.rs", but '-' and '.' sort before '/'.
const std::vector<std::string> kFolders = {"a", "a-b", "a.b", "b/c/d", "b"};

TEST(ScanProject, ManyFilesGiveEveryTagOnceInPathOrder) {
  const tool_test::ScratchDir project;
  project.write("quillmark.toml", "[[requirements]]\nid = \"R-1\"\nrequired_stages = []\n");
  std::vector<std::string> expected;
  for (const auto& folder : kFolders) {
    for (int file = 0; file < 60; ++file) {
      const std::string path = fmt::format("src/{}/f{:02}.rs", folder, file);
      // The tag's line tells the files apart; every other file has none.
      const int line = file % 7 + 1;
      std::string text(static_cast<std::size_t>(line - 1), '\n');
      text += file % 2 == 0 ? "// [impl->R-1]\n" : "let arrow = a->b;\n";
      project.write(path, text);
      if (file % 2 == 0) {
        expected.push_back(fmt::format("{}:{}", path, line));
      }
    }
    project.write(fmt::format("src/{}.rs", folder), "// [impl->R-1]\n");
    expected.push_back(fmt::format("src/{}.rs:1", folder));
  }
  std::sort(expected.begin(), expected.end());
  const tool::Manifest manifest = tool::read_manifest(tool::ProjectFiles(project.path()));

  // A file that is also a root of its own is reached twice and must count once.
  const tool::ScanResult result = tool::scan_project(project.path(), manifest, {"src", "src/a.rs"});

  std::vector<std::string> found;
  for (const auto& file : result.files) {
    for (const auto& tag : file.tags) {
      found.push_back(fmt::format("{}:{}", file.path, tag.line));
    }
  }
  EXPECT_EQ(expected, found);
  EXPECT_EQ(kFolders.size() * 61, result.files_scanned);
  EXPECT_TRUE(result.unreadable.empty());
}

// Only a file with a tag candidate is held whole, to be lexed: past the size limit it is an
// unreadable path, while one as large without a candidate is searched a block at a time.
TEST(ScanProject, HoldsNoFileWithATagPastTheSizeLimit) {
  const tool_test::ScratchDir project;
  project.write("quillmark.toml", "[[requirements]]\nid = \"R-1\"\nrequired_stages = []\n");
  const std::string filler(4096, 'x');
  project.write("src/large_tagged.rs", "// [impl->R-1]\n// " + filler + "\n");
  project.write("src/large_plain.rs", "// " + filler + "\n");
  project.write("src/small.rs", "// [impl->R-1]\n");
  const tool::Manifest manifest = tool::read_manifest(tool::ProjectFiles(project.path()));
  tool::ScanOptions options;
  options.max_file_size = 1024;

  const tool::ScanResult result = tool::scan_project(project.path(), manifest, {"src"}, options);

  ASSERT_EQ(1U, result.unreadable.size());
  EXPECT_EQ("src/large_tagged.rs", result.unreadable[0].path);
  EXPECT_EQ("larger than the limit of 1 KiB (--max-file-size sets it)",
            result.unreadable[0].reason);
  ASSERT_EQ(1U, result.files.size());
  EXPECT_EQ("src/small.rs", result.files[0].path);
  EXPECT_EQ(2U, result.files_scanned);
}

}  // namespace
