#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "tool/cache/file_stamp.h"
#include "tool/lex/tags.h"
#include "tool/lex/language.h"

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

// One file's result with what identifies the file as it was read.
struct CacheEntry {
  FileStamp stamp;
  Language language = Language::kFish;
  FileResult result;
};

// The results of the files a run read, by project-relative path.
struct FileCache {
  // The file clock when the run that wrote the cache began (file_clock_now_ns).
  std::int64_t begun_ns = 0;
  std::unordered_map<std::string, CacheEntry> entries;

  // The result for `path` when the file is still what it was: the same stamp, read as the
  // same language, and modified before the run that read it began. A file modified in or
  // after that moment may have changed again within the same clock tick, unseen by its
  // stamp, so it is read again.
  const FileResult* find(const std::string& path, const FileStamp& stamp, Language language) const;
};

// A file's entry as a run writes it, without copying the result.
struct CacheRecord {
  const std::string* path;
  FileStamp stamp;
  Language language;
  const FileResult* result;
};

// The cache as bytes: a magic number, the format's version, `identity` (a hash of all that
// decides how files are read: the tool's version, the extension table, the project), the
// run's start, the entries, and an XXH3 checksum of everything before it.
std::string encode_cache(std::uint64_t identity, std::int64_t begun_ns,
                         const std::vector<CacheRecord>& records);

// The cache in `bytes`, or why it cannot be used ("truncated", "written by another version
// of quillmark", "checksum mismatch"): then it is to be ignored and rebuilt.
std::variant<FileCache, std::string> decode_cache(std::string_view bytes, std::uint64_t identity);

// The hash of `parts` that decode_cache compares: each part with its length, so that no two
// lists of parts hash alike by their concatenation.
std::uint64_t cache_identity(const std::vector<std::string>& parts);

}  // namespace tool
