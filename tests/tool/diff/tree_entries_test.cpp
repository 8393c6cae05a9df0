/*
 * Feeds hand-written git ls-tree records to parse_tree_entries and checks which become entries and
 * which are refused. listing joins the records as git prints them, each made of metadata, a tab
 * and a path. A refusal is a std::runtime_error, whose whole message is compared.
 */
#include "tool/diff/tree_entries.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tool::TreeEntryKind;

// ls-tree -r -z -l lines, each ended by NUL as git ends them.
std::string listing(const std::vector<std::string>& records) {
  std::string text;
  for (const auto& record : records) {
    text += record;
    // Added as a char: a string literal holding only NUL would count as empty and append nothing.
    text += '\0';
  }
  return text;
}

const std::string kBlob = "100644 blob 3b18e512dba79e4c8300dd08aeb37f8e728b8dad      12\t";
const std::string kLink = "120000 blob 0f2a1d2e5b8a6c5e7d94c9d07be2b8d1f0a9e4c1       9\t";
// A submodule is a commit and has no size: git writes a dash in that column, not a number.
const std::string kModule = "160000 commit 5d3f0a1b2c3d4e5f60718293a4b5c6d7e8f90a1b       -\t";

TEST(TreeEntries, KeepsTheFilesAndLinksUnderTheProjectFromIt) {
  const auto entries = tool::parse_tree_entries(
      listing({kBlob + "README.md", kBlob + "proj/quillmark.toml", kLink + "proj/src/a link.rs",
               kModule + "proj/vendor/lib", kBlob + "project/other.rs"}),
      "proj/");
  // Two of the five stay, with proj/ cut off: README.md lies outside, the submodule is neither
  // file nor link, and project/other.rs shares the letters proj but not the slash.
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ("quillmark.toml", entries[0].path);
  EXPECT_EQ(TreeEntryKind::kFile, entries[0].kind);
  EXPECT_EQ(12u, entries[0].size);
  EXPECT_EQ("3b18e512dba79e4c8300dd08aeb37f8e728b8dad", entries[0].object);
  EXPECT_EQ("src/a link.rs", entries[1].path);
  EXPECT_EQ(TreeEntryKind::kLink, entries[1].kind);
}

// A tree git made never holds these; one made by hand could, and writing it would lead out of
// the private directory or through a link.
TEST(TreeEntries, RefusesPathsNoCheckoutWrites) {
  struct Row {
    std::vector<std::string> records;
    std::string message;
  };

  const Row rows[] = {
      {{kBlob + "src/../../escape.rs"},
       "the tree holds the path \"src/../../escape.rs\", which no checkout writes"},
      {{kBlob + "./a.rs"}, "the tree holds the path \"./a.rs\", which no checkout writes"},
      {{kBlob + "src//a.rs"}, "the tree holds the path \"src//a.rs\", which no checkout writes"},
      {{kLink + "src", kBlob + "src/a.rs"},
       "the tree holds \"src/a.rs\" below the file or link \"src\", which no checkout writes"},
      {{"100644 blob 3b18e512\tno size.rs"},
       "git ls-tree wrote an entry it never writes: \"100644 blob 3b18e512\tno size.rs\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    try {
      tool::parse_tree_entries(listing(row.records), "");
      // Reached only when nothing was thrown; without it a path wrongly taken would pass
      // unnoticed.
      ADD_FAILURE() << "taken";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(row.message, error.what());
    }
  }
}

}  // namespace
