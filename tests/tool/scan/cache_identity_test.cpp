// A cache answers only for the build that wrote it: a tool rebuilt with other lexers, under the
// same version, must read every file again rather than trust what the old build found.
#include <fcntl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tool/base/executable_build.h"
#include "tool/cache/cache_store.h"
#include "tool/cache/file_stamp.h"
#include "tool/manifest/manifest.h"
#include "tool/scan/read_manifest.h"
#include "tool/scan/scan.h"

namespace {

std::vector<std::string> ids_in(const tool::ScanResult& result) {
  std::vector<std::string> ids;
  for (const auto& file : result.files) {
    for (const auto& tag : file.tags) {
      ids.push_back(file.path + ":" + tag.id);
    }
  }
  return ids;
}

class CacheIdentity : public testing::Test {
 protected:
  CacheIdentity() {
    project_.write("quillmark.toml", "[[requirements]]\nid = \"R-1\"\nrequired_stages = []\n");
    project_.write("src/a.rs", "// [impl->R-1]\n");
  }

  tool::ScanOptions built_as(std::string build) const {
    tool::ScanOptions options;
    options.cache_directory = tool::CacheFolder{project_.path() / "cache", {}};
    options.tool_version = "1.0.0";
    options.tool_build = std::move(build);
    return options;
  }

  // Writes the cache that a build whose Rust lexer found "R-OLD" in src/a.rs, as it is now,
  // would have left.
  void write_cache_of_another_lexer(const tool::ScanOptions& options,
                                    const tool::Manifest& manifest) const {
    const auto stamp = tool::stamp_at(AT_FDCWD, (project_.path() / "src/a.rs").string());
    ASSERT_TRUE(stamp.has_value());
    tool::FileResult old;
    old.scanned = true;
    old.bytes = stamp->size;
    old.tags.tags.push_back({tool::Stage::kImpl, "R-OLD", 1, 4});
    const std::string path = "src/a.rs";
    const std::vector<tool::CacheRecord> records = {
        {&path, *stamp, tool::Language::kRust, &old, true, stamp->size}};
    const auto identity = tool::scan_cache_identity(project_.path(), manifest, options);
    // Begun after the file's last change, so that the racy rule trusts the entry.
    const std::int64_t begun = tool::file_clock_now_ns() + 1'000'000'000;
    tool::save_cache(*options.cache_directory, [&](const tool::ByteSink& sink) {
      tool::encode_cache(identity, begun, records, {}, sink);
    });
  }

  tool_test::ScratchDir project_;
};

TEST_F(CacheIdentity, AnotherBuildOfTheSameVersionReadsEveryFileAgain) {
  const tool::Manifest manifest = tool::read_manifest(tool::ProjectFiles(project_.path()));
  write_cache_of_another_lexer(built_as("build-id:aaaa"), manifest);

  // The build that wrote it trusts it, which shows the entry stands in for the file.
  const auto same =
      tool::scan_project(project_.path(), manifest, {"src"}, built_as("build-id:aaaa"));
  EXPECT_EQ(std::vector<std::string>{"src/a.rs:R-OLD"}, ids_in(same));

  write_cache_of_another_lexer(built_as("build-id:aaaa"), manifest);
  const auto rebuilt =
      tool::scan_project(project_.path(), manifest, {"src"}, built_as("build-id:bbbb"));
  EXPECT_EQ(std::vector<std::string>{"src/a.rs:R-1"}, ids_in(rebuilt));
  ASSERT_EQ(1U, rebuilt.notes.size());

  // And the cache it wrote in its place answers for it alone, with what it read.
  const auto again =
      tool::scan_project(project_.path(), manifest, {"src"}, built_as("build-id:bbbb"));
  EXPECT_EQ(std::vector<std::string>{"src/a.rs:R-1"}, ids_in(again));
  EXPECT_TRUE(again.notes.empty());
}

TEST_F(CacheIdentity, EachPartOfTheIdentityTellsCachesApart) {
  const tool::Manifest manifest = tool::read_manifest(tool::ProjectFiles(project_.path()));
  const auto base = tool::scan_cache_identity(project_.path(), manifest, built_as("b"));
  EXPECT_EQ(base, tool::scan_cache_identity(project_.path(), manifest, built_as("b")));
  EXPECT_NE(base, tool::scan_cache_identity(project_.path(), manifest, built_as("c")));
  tool::ScanOptions other_version = built_as("b");
  other_version.tool_version = "1.0.1";
  EXPECT_NE(base, tool::scan_cache_identity(project_.path(), manifest, other_version));
  EXPECT_NE(base,
            tool::scan_cache_identity(project_.path() / "elsewhere", manifest, built_as("b")));
  // A stage's tags are stored by its place in the table: another table, or the same names in
  // another order, lexes anew.
  tool::Manifest declared = manifest;
  declared.stages.declare("review", "", false);
  const auto with_review = tool::scan_cache_identity(project_.path(), declared, built_as("b"));
  EXPECT_NE(base, with_review);
  declared.stages.declare("manual", "", true);
  tool::Manifest reordered = manifest;
  reordered.stages.declare("manual", "", true);
  reordered.stages.declare("review", "", false);
  EXPECT_NE(tool::scan_cache_identity(project_.path(), declared, built_as("b")),
            tool::scan_cache_identity(project_.path(), reordered, built_as("b")));
}

// The running executable knows its own build, the same each time it is asked.
TEST(ExecutableBuild, IsKnownAndStable) {
  const std::string build = tool::executable_build();
  EXPECT_FALSE(build.empty());
  EXPECT_EQ(build, tool::executable_build());
}

}  // namespace
