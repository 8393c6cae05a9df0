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

// The start of the run that wrote the cache. Stamps and run starts below are small offsets from
// it, so a row shows at once which came first: a file stamped kBegun - 5 is 5 older than a run
// begun at kBegun.
constexpr std::int64_t kBegun = 1'000'000'000'000;
// A project without [stages].
constexpr std::size_t kStageCount = tool::StageTable::kBuiltInCount;

// Holds both shapes of tag, one that stops at its position and one that goes on with "3f2a9c" and
// an offset of 61, besides a malformed tag and an unlisted one. RoundTripKeepsEveryField repeats
// 42, 61 and 9 as literals, so a change here needs one there.
FileResult tagged_result() {
  FileResult result;
  result.scanned = true;
  result.bytes = 42;
  result.tags.tags.push_back({tool::Stage::kUnit, "REQ-A-001", 3, 5});
  result.tags.tags.push_back({tool::Stage::kImpl, "REQ-B-001", 4, 1, "3f2a9c", 61});
  result.tags.malformed.push_back({7, 2, "[impl -> x]", "no blanks are allowed"});
  result.tags.malformed_unlisted.add(9);
  return result;
}

// One name of each of three kinds. Tests compare the whole vector with what names_of reads back,
// so the order counts as well as the names.
const std::vector<tool::ListedName> kSrcNames = {{"a.rs", tool::EntryKind::kFile},
                                                 {"link", tool::EntryKind::kLink},
                                                 {"sub", tool::EntryKind::kDirectory}};
// Both times are kBegun - 3. That is the edge the listing test leans on: a run begun at kBegun may
// trust the listing, one begun at kBegun - 3 may not.
const FileStamp kSrcStamp{4096, kBegun - 3, kBegun - 3, 70, 1};

// Two files, given out of path order, and one directory's listing.
std::string small_cache(std::uint64_t identity, std::int64_t begun = kBegun) {
  // The records below point into these two arrays, so the arrays must live until encode_cache
  // returns.
  static const std::string kPaths[] = {"src/a.rs", "docs/b.md"};
  // The second result is the opposite of the first: not scanned, without tags, and with 17 as the
  // place where binary content was met.
  static const FileResult kResults[] = {tagged_result(), FileResult{false, 0, 17, {}}};
  static const std::string kStoredNames = tool::stored_names(kSrcNames);
  const std::vector<CacheRecord> records = {
      {&kPaths[0], FileStamp{42, kBegun - 5, kBegun - 5, 7, 1}, Language::kRust, &kResults[0]},
      {&kPaths[1], FileStamp{9, kBegun - 9, kBegun - 9, 8, 1}, Language::kMarkdown, &kResults[1]},
  };
  // Only `begun` moves with the caller; the stamps stay tied to kBegun. A test can thus shift the
  // run's start against files that stand still.
  return tool::encode_cache(identity, begun, records, {{"src", kSrcStamp, kStoredNames}});
}

// The cache in `bytes`; a refusal throws, failing the test.
FileCache decoded(const std::string& bytes) {
  // The identity expected is fixed at 11, so bytes passed in here must have been encoded with 11.
  auto cache = tool::decode_cache(bytes, 11, kStageCount);
  if (const auto* reason = std::get_if<std::string>(&cache)) {
    ADD_FAILURE() << *reason;
  }
  // On a refusal std::get throws std::bad_variant_access, which ends the test. A fatal ASSERT
  // cannot stand in for it, as it needs a function returning void; the reason has been recorded
  // just above.
  return std::move(std::get<FileCache>(cache));
}

// A file's result the way a scan asks for it: by its entry, whether the entry holds for the
// file's stamp now, and the language it is read as.
std::optional<FileResult> held_result(const FileCache& cache, std::string_view path,
                                      const FileStamp& now, Language language) {
  // An unknown path, a stamp that no longer holds and another language all end in nullopt. The
  // index has to be tested first, since file_holds takes it dereferenced; the language is left to
  // file_result.
  const auto index = cache.file_index(path);
  return index && cache.file_holds(*index, now) ? cache.file_result(*index, language)
                                                : std::nullopt;
}

std::optional<tool::StoredListing> held_listing(const FileCache& cache, std::string_view path,
                                                const FileStamp& now) {
  // As held_result, but a listing has no language: path and stamp alone decide.
  const auto index = cache.listing_index(path);
  return index && cache.listing_holds(*index, now) ? std::optional(cache.listing(*index))
                                                   : std::nullopt;
}

// Copies each name out of its view, so the result compares directly with a vector such as
// kSrcNames.
std::vector<tool::ListedName> names_of(const tool::StoredListing& listing) {
  std::vector<tool::ListedName> names;
  listing.for_each_name([&](std::string_view name, tool::EntryKind kind) {
    names.push_back({std::string(name), kind});
  });
  return names;
}

// Entries are looked up by stamp, so the stamps written out here must equal those in small_cache;
// otherwise the lookup gives nullopt and no field is compared at all.
TEST(FileCacheFormat, RoundTripKeepsEveryField) {
  const FileCache cache = decoded(small_cache(11));
  EXPECT_EQ(kBegun, cache.begun_ns());
  EXPECT_EQ(2U, cache.file_count());
  const auto rust =
      held_result(cache, "src/a.rs", FileStamp{42, kBegun - 5, kBegun - 5, 7, 1}, Language::kRust);
  ASSERT_TRUE(rust);
  const FileResult expected = tagged_result();
  EXPECT_EQ(expected.tags.tags, rust->tags.tags);
  // Asserted rather than expected, because the next line indexes the second tag and must not run
  // past the end.
  ASSERT_EQ(2U, rust->tags.tags.size());
  EXPECT_EQ(61U, rust->tags.tags[1].offset);
  ASSERT_EQ(1U, rust->tags.malformed.size());
  EXPECT_EQ("[impl -> x]", rust->tags.malformed[0].text);
  EXPECT_EQ("no blanks are allowed", rust->tags.malformed[0].reason);
  EXPECT_EQ(1U, rust->tags.malformed_unlisted.count);
  EXPECT_EQ(9U, rust->tags.malformed_unlisted.first_line);
  EXPECT_EQ(42U, rust->bytes);
  const auto binary = held_result(cache, "docs/b.md", FileStamp{9, kBegun - 9, kBegun - 9, 8, 1},
                                  Language::kMarkdown);
  ASSERT_TRUE(binary);
  EXPECT_EQ(std::optional<std::size_t>(17), binary->binary_at);
  const auto listing = held_listing(cache, "src", kSrcStamp);
  ASSERT_TRUE(listing);
  EXPECT_EQ(kSrcNames, names_of(*listing));
  EXPECT_EQ("src", listing->path());
}

// A listing the cache held is written again from its stored bytes, unchanged.
TEST(FileCacheFormat, StoredListingIsWrittenAgainAsItWas) {
  const FileCache first = decoded(small_cache(11));
  const auto listing = held_listing(first, "src", kSrcStamp);
  ASSERT_TRUE(listing);
  // No file records are given, so the second cache holds this listing alone. Its names arrive as
  // the bytes the first cache stored, without a new call to stored_names.
  const std::string again =
      tool::encode_cache(11, kBegun, {}, {{listing->path(), kSrcStamp, listing->stored_names()}});
  const FileCache second = decoded(again);
  const auto reread = held_listing(second, "src", kSrcStamp);
  ASSERT_TRUE(reread);
  EXPECT_EQ(kSrcNames, names_of(*reread));
}

// A run killed while writing, a full disk or a copy cut short leave a prefix; not one of
// them may pass for a cache.
TEST(FileCacheFormat, EveryTruncationIsRejected) {
  const std::string whole = small_cache(11);
  // Runs from the empty prefix to the one lacking just the last byte; the whole cache is left out
  // because it is valid.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(std::holds_alternative<std::string>(
        tool::decode_cache(whole.substr(0, size), 11, kStageCount)));
  }
}

// Each round damages one byte of a fresh copy. Flipping a single bit with 0x20 is sure to change
// the byte, and may leave it plausible: 'a' (0x61) becomes 'A' (0x41), still fit for a name, so
// checks on names alone would not catch it.
TEST(FileCacheFormat, EveryFlippedByteIsRejected) {
  const std::string whole = small_cache(11);
  for (std::size_t at = 0; at < whole.size(); ++at) {
    SCOPED_TRACE(at);
    std::string damaged = whole;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    EXPECT_TRUE(std::holds_alternative<std::string>(tool::decode_cache(damaged, 11, kStageCount)));
  }
}

// A cache may come from code that ran before in the same working copy, with its checksum
// made anew: no name in it may lead the walk out of the project or up a directory, and no
// id may be what no tag can hold.
TEST(FileCacheFormat, NamesAndIdsThatNoWalkOrTagGivesAreRejected) {
  // A refused row has one bad field among the four and sound ones beside it, so the refusal can be
  // laid to that field. Keep this when adding rows.
  struct Row {
    const char* what;
    std::string file_path;
    std::string listing_path;
    std::string name;
    std::string id;
    bool accepted;
  };

  // The second row guards against too strict a check: leading and trailing dots are fine in a
  // name, and "." is a valid listing path though not a valid file path. The row with NUL gives its
  // length, 3, because a plain literal would end at the NUL and leave the acceptable name "a".
  const Row rows[] = {
      {"well formed", "src/a.rs", "src", "a.rs", "REQ-A-001", true},
      {"the project's own listing, names with dots", ".hidden/..a", ".", "a..", "R_1.2", true},
      {"a name up the tree", "src/a.rs", "src", "..", "R-1", false},
      {"a name for the directory itself", "src/a.rs", "src", ".", "R-1", false},
      {"a name holding a path", "src/a.rs", "src", "../../other/src/a.c", "R-1", false},
      {"an empty name", "src/a.rs", "src", "", "R-1", false},
      {"a name with NUL", "src/a.rs", "src", std::string("a\0b", 3), "R-1", false},
      {"a file path up the tree", "../../other/src/a.c", "src", "a.rs", "R-1", false},
      {"an absolute file path", "/etc/passwd", "src", "a.rs", "R-1", false},
      {"a file path through ..", "src/../../etc/passwd", "src", "a.rs", "R-1", false},
      {"a file path with an empty name", "src//a.rs", "src", "a.rs", "R-1", false},
      {"a file path ending in /", "src/", "src", "a.rs", "R-1", false},
      {"a file path of .", ".", "src", "a.rs", "R-1", false},
      {"a listing up the tree", "src/a.rs", "../../../../etc", "a.rs", "R-1", false},
      {"a listing of ..", "src/a.rs", "..", "a.rs", "R-1", false},
      {"an empty listing path", "src/a.rs", "", "a.rs", "R-1", false},
      {"a listing path through ./", "src/a.rs", "./src", "a.rs", "R-1", false},
      {"an id with a blank", "src/a.rs", "src", "a.rs", "R 1", false},
      {"an id with a bracket", "src/a.rs", "src", "a.rs", "R-1]", false},
      {"an id with a slash", "src/a.rs", "src", "a.rs", "../R-1", false},
      {"an empty id", "src/a.rs", "src", "a.rs", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FileResult result;
    result.scanned = true;
    result.tags.tags.push_back({tool::Stage::kImpl, row.id, 1, 4});
    const std::string names = tool::stored_names({{row.name, tool::EntryKind::kDirectory}});
    // The encoder writes the bad names as given and completes the cache around them, so it is the
    // decoder's check of the entries that is on trial.
    const std::string bytes = tool::encode_cache(
        11, kBegun, {{&row.file_path, FileStamp{1, 2, 3, 4, 5}, Language::kRust, &result}},
        {{row.listing_path, kSrcStamp, names}});
    const auto cache = tool::decode_cache(bytes, 11, kStageCount);
    if (row.accepted) {
      EXPECT_TRUE(std::holds_alternative<FileCache>(cache));
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(cache));
      // The exact reason matters: a refusal for another cause, such as a wrong identity, would
      // otherwise pass for this one.
      EXPECT_EQ("damaged (its entries do not add up)", std::get<std::string>(cache));
    }
  }
}

TEST(FileCacheFormat, AStageBeyondTheProjectsTableIsDamage) {
  // The third stage [stages] declares, as a project with three of them stores it.
  const auto declared = static_cast<tool::Stage>(kStageCount + 2);
  FileResult result;
  result.scanned = true;
  result.tags.tags.push_back({declared, "R-1", 1, 4});
  const std::string path = "src/a.rs";
  const std::string bytes =
      tool::encode_cache(11, kBegun, {{&path, FileStamp{1, 2, 3, 4, 5}, Language::kRust, &result}});

  // Stages count from 0, so the value kStageCount + 2 needs a table of at least kStageCount + 3.
  const auto read = tool::decode_cache(bytes, 11, kStageCount + 3);
  ASSERT_TRUE(std::holds_alternative<FileCache>(read));
  // The cache holds a single file, so its index is 0; the stamp plays no part here.
  const auto recalled = std::get<FileCache>(read).file_result(0, Language::kRust);
  ASSERT_TRUE(recalled.has_value());
  EXPECT_EQ(result.tags.tags, recalled->tags.tags);

  // The second size is the edge: its last stage is kStageCount + 1, one short of the stored value.
  for (const std::size_t fewer : {kStageCount, kStageCount + 2}) {
    const auto refused = tool::decode_cache(bytes, 11, fewer);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_EQ("damaged (its entries do not add up)", std::get<std::string>(refused));
  }
}

// The bytes are whole and only the identity differs, 11 written and 12 expected, so the reason
// must not speak of damage.
TEST(FileCacheFormat, AnotherIdentityIsRejectedWithItsReason) {
  const auto refused = tool::decode_cache(small_cache(11), 12, kStageCount);
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_EQ(
      "written by another version or build of quillmark or for another extension or stage table",
      std::get<std::string>(refused));
}

// Both lists join to "abc", so the identity has to take in where each part ends. Equal parts must
// give equal identities, or no later run could read the cache.
TEST(FileCacheFormat, IdentityTellsPartsApart) {
  EXPECT_NE(tool::cache_identity({"ab", "c"}), tool::cache_identity({"a", "bc"}));
  EXPECT_EQ(tool::cache_identity({"ab", "c"}), tool::cache_identity({"ab", "c"}));
}

// git's racy rule: an entry is trusted only for a file modified before its run began.
TEST(FileCacheFind, TrustsOnlyUnchangedFilesOlderThanTheRun) {
  // Must equal the stamp small_cache gives src/a.rs, or the trusted row fails too.
  const FileStamp stamp{42, kBegun - 5, kBegun - 5, 7, 1};

  struct Row {
    const char* what;
    std::string path;
    FileStamp stamp;
    Language language;
    std::int64_t begun;
    bool trusted;
  };

  // Trust needs times strictly before the run: stamped kBegun - 5, the file is refused for a run
  // begun at kBegun - 5 as well as at kBegun - 6. The rows with another mtime or ctime use kBegun
  // - 4, still before the run, so it is the mismatch that refuses them and not the age.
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
    const FileCache cache = decoded(small_cache(11, row.begun));
    EXPECT_EQ(row.trusted, held_result(cache, row.path, row.stamp, row.language).has_value());
  }
}

// The same rule for a directory's listing: a name added or removed changes the directory's
// times, and one changed in the run's tick may hide behind an unchanged stamp.
TEST(FileCacheFind, TrustsOnlyUnchangedListingsOlderThanTheRun) {
  struct Row {
    const char* what;
    std::string path;
    FileStamp stamp;
    std::int64_t begun;
    bool trusted;
  };

  // The changed times, kBegun - 2, are again older than the run, which leaves the mismatch as the
  // cause. "docs" has a file in the cache but no listing, and a file entry must not stand in for
  // one.
  const Row rows[] = {
      {"unchanged", "src", kSrcStamp, kBegun, true},
      {"listed in the run's tick", "src", kSrcStamp, kBegun - 3, false},
      {"other mtime", "src", {4096, kBegun - 2, kBegun - 3, 70, 1}, kBegun, false},
      {"other ctime", "src", {4096, kBegun - 3, kBegun - 2, 70, 1}, kBegun, false},
      {"other inode", "src", {4096, kBegun - 3, kBegun - 3, 71, 1}, kBegun, false},
      {"other path", "docs", kSrcStamp, kBegun, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const FileCache cache = decoded(small_cache(11, row.begun));
    EXPECT_EQ(row.trusted, held_listing(cache, row.path, row.stamp).has_value());
  }
}

}  // namespace
