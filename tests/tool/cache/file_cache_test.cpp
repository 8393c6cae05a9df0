// The cache's format and its rule for trusting an entry, without running the tool.
#include "tool/cache/file_cache.h"

#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tool::CacheRecord;
using tool::FileCache;
using tool::FileResult;
using tool::FileStamp;
using tool::Language;

// The moment the writing run began, in nanoseconds. Stamps are written as small distances from it,
// so kBegun - 5 is a file modified 5 ns before the run.
constexpr std::int64_t kBegun = 1'000'000'000'000;

// Fills the tags, the malformed tags and the count of unlisted ones, each with different numbers,
// so that swapped fields would show after decoding. binary_at stays unset here; the second result
// in small_cache covers it.
FileResult tagged_result() {
  FileResult result;
  result.scanned = true;
  result.bytes = 42;
  result.tags.tags.push_back({tool::Stage::kUnit, "REQ-A-001", 3, 5});
  result.tags.malformed.push_back({7, 2, "[impl -> x]", "no blanks are allowed"});
  result.tags.malformed_unlisted.add(9);
  return result;
}

std::string small_cache(std::uint64_t identity) {
  // The records hold pointers to paths and results, so both must outlive the encode_cache call; as
  // statics they do.
  static const std::string kPaths[] = {"src/a.rs", "docs/b.md"};
  // The second result is a file that was not scanned: 17 is its binary_at, and it has no tags.
  static const FileResult kResults[] = {tagged_result(), FileResult{false, 0, 17, {}}};
  const std::vector<CacheRecord> records = {
      {&kPaths[0], FileStamp{42, kBegun - 5, kBegun - 5, 7, 1}, Language::kRust, &kResults[0]},
      {&kPaths[1], FileStamp{9, kBegun - 9, kBegun - 9, 8, 1}, Language::kMarkdown, &kResults[1]},
  };
  return tool::encode_cache(identity, kBegun, records);
}

TEST(FileCacheFormat, RoundTripKeepsEveryField) {
  const auto decoded = tool::decode_cache(small_cache(11), 11);
  // decode_cache returns either a cache or the reason for refusing it. The reason is fetched only
  // when the assertion fails; fetching it from a good result would throw.
  ASSERT_TRUE(std::holds_alternative<FileCache>(decoded)) << std::get<std::string>(decoded);
  const FileCache& cache = std::get<FileCache>(decoded);
  EXPECT_EQ(kBegun, cache.begun_ns);
  // find compares the stamp and language too, so a lookup that succeeds also shows that these came
  // through encoding unchanged.
  const FileResult* rust =
      cache.find("src/a.rs", FileStamp{42, kBegun - 5, kBegun - 5, 7, 1}, Language::kRust);
  ASSERT_NE(nullptr, rust);
  const FileResult expected = tagged_result();
  EXPECT_EQ(expected.tags.tags, rust->tags.tags);
  ASSERT_EQ(1U, rust->tags.malformed.size());
  EXPECT_EQ("[impl -> x]", rust->tags.malformed[0].text);
  EXPECT_EQ("no blanks are allowed", rust->tags.malformed[0].reason);
  EXPECT_EQ(1U, rust->tags.malformed_unlisted.count);
  EXPECT_EQ(9U, rust->tags.malformed_unlisted.first_line);
  EXPECT_EQ(42U, rust->bytes);
  const FileResult* binary =
      cache.find("docs/b.md", FileStamp{9, kBegun - 9, kBegun - 9, 8, 1}, Language::kMarkdown);
  ASSERT_NE(nullptr, binary);
  EXPECT_EQ(std::optional<std::size_t>(17), binary->binary_at);
}

// A run killed while writing, a full disk or a copy cut short leave a prefix; not one of
// them may pass for a cache.
TEST(FileCacheFormat, EveryTruncationIsRejected) {
  const std::string whole = small_cache(11);
  // Starts with the empty file and stops one byte short of the whole, which is the one length that
  // must decode.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(std::holds_alternative<std::string>(tool::decode_cache(whole.substr(0, size), 11)));
  }
}

TEST(FileCacheFormat, EveryFlippedByteIsRejected) {
  const std::string whole = small_cache(11);
  for (std::size_t at = 0; at < whole.size(); ++at) {
    SCOPED_TRACE(at);
    // A fresh copy for each position, so exactly one byte is wrong at a time.
    std::string damaged = whole;
    // XOR with a nonzero mask changes any byte, for example 0x41 to 0x61, so no position is tested
    // with its old value.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    EXPECT_TRUE(std::holds_alternative<std::string>(tool::decode_cache(damaged, 11)));
  }
}

TEST(FileCacheFormat, AnotherIdentityIsRejectedWithItsReason) {
  // The bytes are intact and only the expected identity differs, 12 instead of 11, so the refusal
  // must give this reason and not report damage.
  const auto decoded = tool::decode_cache(small_cache(11), 12);
  ASSERT_TRUE(std::holds_alternative<std::string>(decoded));
  EXPECT_EQ("written by another version of quillmark or for another extension table",
            std::get<std::string>(decoded));
}

TEST(FileCacheFormat, IdentityTellsPartsApart) {
  // Both lists join to "abc". An identity taken from the joined text alone would be equal for
  // them, so the borders between parts must count.
  EXPECT_NE(tool::cache_identity({"ab", "c"}), tool::cache_identity({"a", "bc"}));
  EXPECT_EQ(tool::cache_identity({"ab", "c"}), tool::cache_identity({"ab", "c"}));
}

// git's racy rule: an entry is trusted only for a file modified before its run began.
TEST(FileCacheFind, TrustsOnlyUnchangedFilesOlderThanTheRun) {
  const FileStamp stamp{42, kBegun - 5, kBegun - 5, 7, 1};
  FileCache cache;
  cache.begun_ns = kBegun;
  // One entry serves all rows; each row varies the lookup or the start of the run around it.
  cache.entries.emplace("src/a.rs", tool::CacheEntry{stamp, Language::kRust, tagged_result()});

  struct Row {
    const char* what;
    std::string path;
    FileStamp stamp;
    Language language;
    std::int64_t begun;
    bool trusted;
  };

  // Each refused row departs from the trusted first one in a single respect. The file's time is
  // kBegun - 5, so a run begun at kBegun - 5 is already too early: equal does not count as older.
  // The row with another mtime uses kBegun - 4, still before the run, so only the comparison of
  // stamps can refuse it.
  const Row rows[] = {
      {"unchanged", "src/a.rs", stamp, Language::kRust, kBegun, true},
      {"modified in the run's tick", "src/a.rs", stamp, Language::kRust, kBegun - 5, false},
      {"modified after the run began", "src/a.rs", stamp, Language::kRust, kBegun - 6, false},
      {"other size",
       "src/a.rs",
       {43, kBegun - 5, kBegun - 5, 7, 1},
       Language::kRust,
       kBegun,
       false},
      {"other mtime",
       "src/a.rs",
       {42, kBegun - 4, kBegun - 5, 7, 1},
       Language::kRust,
       kBegun,
       false},
      {"other ctime",
       "src/a.rs",
       {42, kBegun - 5, kBegun - 4, 7, 1},
       Language::kRust,
       kBegun,
       false},
      {"other inode",
       "src/a.rs",
       {42, kBegun - 5, kBegun - 5, 8, 1},
       Language::kRust,
       kBegun,
       false},
      {"other language", "src/a.rs", stamp, Language::kCLike, kBegun, false},
      {"other path", "src/b.rs", stamp, Language::kRust, kBegun, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The start time belongs to the cache and not to the entry, so it is set anew for each row.
    cache.begun_ns = row.begun;
    EXPECT_EQ(row.trusted, cache.find(row.path, row.stamp, row.language) != nullptr);
  }
}

}  // namespace
