#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tool/base/entry_kind.h"
#include "tool/cache/cache_bytes.h"
#include "tool/cache/file_stamp.h"
#include "tool/lex/language.h"
#include "tool/lex/tags.h"

namespace tool {

// What reading one file gave: all a later run needs to skip reading it again.
struct FileResult {
  // Read as text (a binary file is not).
  bool scanned = false;
  std::uint64_t bytes = 0;
  // The offset of the NUL byte that made the file binary.
  std::optional<std::size_t> binary_at;
  TagScan tags;
};

// Bytes that stay where they are for as long as anyone holds them: a mapped file's, or a
// string's.
struct HeldBytes {
  std::string_view bytes;
  std::shared_ptr<const void> holder;
};

// A listing where the cache holds it, read in place: a walk of an unchanged tree then copies
// none of its names.
class StoredListing {
 public:
  StoredListing(std::string_view path, std::string_view names) : path_(path), names_(names) {}

  // Where the cache holds it, for as long as the cache lives.
  std::string_view path() const { return path_; }

  // Calls `each` with each name and its kind, in sorted order.
  void for_each_name(const std::function<void(std::string_view, EntryKind)>& each) const;

  // The names as the cache holds them, to be written again as they are.
  std::string_view stored_names() const { return names_; }

 private:
  std::string_view path_;
  std::string_view names_;
};

// What a run read, by project-relative path: the results of its files and the listings of its
// directories ("." for the project's own). Holds the cache's bytes as they were read and an
// index of them; an entry is decoded only when it is asked for and still holds, so that a run
// pays for the entries it uses, on the thread that uses them.
class FileCache {
 public:
  // The file clock when the run that wrote the cache began (file_clock_now_ns).
  std::int64_t begun_ns() const { return begun_ns_; }

  std::size_t file_count() const { return files_.size(); }

  std::size_t listing_count() const { return listings_.size(); }

  // An entry's place in the cache, [0, file_count()) or [0, listing_count()), by its path, so
  // that the files and directories can all be looked at before the walk reaches them.
  std::optional<std::size_t> file_index(std::string_view path) const;
  std::optional<std::size_t> listing_index(std::string_view path) const;

  std::string_view file_path(std::size_t index) const { return files_[index].path; }

  std::string_view listing_path(std::size_t index) const { return listings_[index].path; }

  // Whether the file or directory whose stamp is `now` is still what its entry says: the same
  // stamp, and modified before the run that read it began. One modified in or after that
  // moment may have changed again within the same clock tick, unseen by its stamp, so it is
  // read again.
  bool file_holds(std::size_t index, const FileStamp& now) const;
  bool listing_holds(std::size_t index, const FileStamp& now) const;

  // An entry's stamp, and what it holds: the result of a file read as `language` (nothing
  // when it was read as another), the names of a directory.
  FileStamp file_stamp(std::size_t index) const;
  FileStamp listing_stamp(std::size_t index) const;
  std::optional<FileResult> file_result(std::size_t index, Language language) const;
  StoredListing listing(std::size_t index) const;

 private:
  friend std::variant<FileCache, std::string> decode_cache(HeldBytes bytes, std::uint64_t identity,
                                                           std::size_t stage_count);

  // Where an entry's fields begin, after its path, and where the entry ends.
  struct Place {
    std::string_view path;
    std::size_t at = 0;
    std::size_t end = 0;
  };

  static std::optional<std::size_t> index_in(const std::vector<Place>& places,
                                             std::string_view path);
  FileStamp stamp_of(const Place& place) const;
  bool holds(const Place& place, const FileStamp& now) const;

  HeldBytes bytes_;
  std::int64_t begun_ns_ = 0;
  // Every stored tag's stage is below it: decode_cache checked them.
  std::size_t stage_count_ = 0;
  // Sorted by path, each path once.
  std::vector<Place> files_;
  std::vector<Place> listings_;
};

// A file's entry as a run writes it, without copying the result.
struct CacheRecord {
  const std::string* path;
  FileStamp stamp;
  Language language;
  // Nothing for a file read as text that found nothing, whose result is all in the two below.
  const FileResult* result = nullptr;
  bool scanned = false;
  std::uint64_t bytes = 0;
};

// A directory's listing as a run writes it, its names as stored_names gives them: read anew, or
// as the cache held them.
struct ListingRecord {
  std::string_view path;
  FileStamp stamp;
  std::string_view stored_names;
};

// The names of a directory, sorted, as a cache holds them.
std::string stored_names(const std::vector<ListedName>& names);

// The cache as bytes: a magic number, the format's version, `identity` (a hash of all that
// decides how files are read: the tool's version and build, the extension table, the stages'
// names, the project),
// the run's start, the files' entries, the listings, and an XXH3 checksum of everything before
// it.
void encode_cache(std::uint64_t identity, std::int64_t begun_ns,
                  const std::vector<CacheRecord>& records,
                  const std::vector<ListingRecord>& listings, const ByteSink& sink);

// The same, whole in a string.
std::string encode_cache(std::uint64_t identity, std::int64_t begun_ns,
                         const std::vector<CacheRecord>& records,
                         const std::vector<ListingRecord>& listings = {});

// The cache in `bytes`, or why it cannot be used ("truncated", "written by another version
// of quillmark", "checksum mismatch"): then it is to be ignored and rebuilt. Every entry is
// checked here, so that a later find never meets damage: a tag's stage at or past
// `stage_count`, the size of the project's stage table, is damage too.
std::variant<FileCache, std::string> decode_cache(HeldBytes bytes, std::uint64_t identity,
                                                  std::size_t stage_count);

// The same for bytes in a string, which the cache then holds.
std::variant<FileCache, std::string> decode_cache(std::string bytes, std::uint64_t identity,
                                                  std::size_t stage_count);

// The hash of `parts` that decode_cache compares: each part with its length, so that no two
// lists of parts hash alike by their concatenation.
std::uint64_t cache_identity(const std::vector<std::string>& parts);

}  // namespace tool
