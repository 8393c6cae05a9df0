#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tool/cache/file_cache.h"
#include "tool/cache/file_stamp.h"
#include "tool/lex/language.h"
#include "tool/scan/open_path.h"
#include "tool/scan/project_files.h"
#include "tool/scan/scan_cache.h"

namespace tool {

// A file the walk found, to be read.
struct FoundFile {
  std::string path;
  // Nothing for a file without an extension, whose "#!" line may name its language.
  std::optional<Language> language;
  // Whether a link at the path is followed: only where the walk followed it (see FileFound).
  LastLink last = LastLink::kRefuse;
};

// What became of one file the walk found: what reading it gave (or its cache entry did), how it
// was read, or why it was not. Filled by whichever worker takes the file. Kept small: a large
// tree has a great many files, most of them without a tag, and each page of memory costs a
// fault.
struct FileOutcome {
  FileOutcome() = default;

  FileOutcome(FileResult result, std::optional<FileStamp> read_as, Language read_in,
              bool from_cache)
      : stamp(read_as),
        bytes(result.bytes),
        language(read_in),
        scanned(result.scanned),
        cached(from_cache) {
    const TagScan& tags = result.tags;
    if (result.binary_at || !tags.tags.empty() || !tags.malformed.empty() ||
        tags.malformed_unlisted.count > 0) {
      found = std::make_unique<FileResult>(std::move(result));
    }
  }

  // The file as it was opened, for the cache; nothing without a cache.
  std::optional<FileStamp> stamp;
  std::uint64_t bytes = 0;
  // What it was read as.
  Language language{};
  // Read as text (a binary file is not).
  bool scanned = false;
  // Not read: a file without an extension whose first line names no language.
  bool no_language = false;
  // Taken from the cache, not read.
  bool cached = false;
  // The rest of what reading gave, for a file with tags, malformed tags or a NUL byte.
  std::unique_ptr<FileResult> found;
  std::unique_ptr<std::string> error;
};

// Reads `file` beneath `project` into its outcome: a file without an extension by the language
// its "#!" line names, if any; a large one a block at a time until a tag candidate shows, lexed
// only then; a file with a NUL byte in its first 8 KiB as binary. With a cache, a file whose entry
// still holds is not read, and the others are stamped as they are opened. Never throws for
// what the system refuses: that is the outcome's error; a file gone since the walk found it
// has an empty outcome. Tags are those of `stages`.
FileOutcome outcome_of(const ProjectFiles& project, const FoundFile& file, const ScanCache* cache,
                       const StageTable& stages);

}  // namespace tool
