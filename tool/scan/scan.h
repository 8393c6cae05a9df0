#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tool/cache/cache_store.h"
#include "tool/cache/file_cache.h"
#include "tool/lex/tags.h"
#include "tool/manifest/manifest.h"
#include "tool/scan/project_files.h"
#include "tool/scan/shard.h"
#include "tool/scan/walk.h"

namespace tool {

// What one file holds for tracing.
struct FileScan {
  // Project-relative with '/'.
  std::string path;
  std::vector<Tag> tags;
  std::vector<MalformedTag> malformed;
  Unlisted malformed_unlisted;
};

// The files of one ending that were not read because no language is known for them.
struct NotScanned {
  // The extension, dot included and lowercase (".in" of "foo.map.in"); empty for the files
  // without one whose first line names no language either.
  std::string ending;
  std::size_t count = 0;

  friend bool operator==(const NotScanned&, const NotScanned&) = default;
};

struct ScanResult {
  // Only the files with tags or malformed tags, sorted by path.
  std::vector<FileScan> files;
  // Sorted by path: directories that could not be listed and files that could not be read.
  std::vector<UnreadablePath> unreadable;
  // Links not followed because they lead out of the project, and files not scanned because
  // they are binary; sorted by path.
  std::vector<SkippedPath> skipped;
  // Text files of a known family that were read (binary files are skipped).
  std::size_t files_scanned = 0;
  // The files under the roots, not excluded, that were not read for want of a language, sorted
  // by ending; the manifest and the files of other shards are not counted.
  std::vector<NotScanned> not_scanned;
  std::uint64_t bytes_scanned = 0;
  // Said to the user in the text report only, since they never change a result: a cache that
  // was ignored.
  std::vector<std::string> notes;
};

// How a scan goes about its work; none of it changes the result but the size limit.
struct ScanOptions {
  // Where the results of earlier runs are kept, to read only the files that changed since;
  // nothing for no cache.
  std::optional<CacheFolder> cache_directory;
  // The tool's version, part of the cache's identity: another version may read files otherwise.
  std::string tool_version;
  // The build of the running tool (executable_build), part of the cache's identity too: a
  // rebuild whose lexers changed reads files otherwise under the same version.
  std::string tool_build;
  // Scan only the files of this shard.
  std::optional<Shard> shard;
  // A file with a tag candidate is held whole to be lexed: one larger than this is not
  // read, but is an unreadable path.
  std::uint64_t max_file_size = kDefaultFileSizeLimit;
  // How the cache's blocks are written: write_all, or a test's stand-in for a full disk.
  WriteBlock write_cache = write_all;
};

// Scans the files under `roots` (as resolve_roots gives them) that the manifest's extension
// map assigns to a language, skipping excluded paths and binary files (a NUL byte in the first
// 8 KiB, noted in `skipped`). The manifest itself is never scanned: it cannot be evidence of
// its own requirements; nor is the tool's own folder (kToolFolder). A file without an extension
// is read as the language its "#!" line names, if any (shebang_language). A file removed between
// the walk and its reading is left out. A large file is searched for a tag candidate a block at a
// time and held whole only when it has one, to be lexed; a file without a candidate is not lexed.
// Files are read while the walk goes on, on all cores once the walk has found enough of them to
// repay the threads, and the results merged in path order, so the outcome does not depend on
// timing. Never throws for a file: what cannot be read lands in `unreadable`.
//
// With a cache, a file whose stamp (size, times, inode) and language are those of its cache
// entry, and that was not modified in or after the moment its entry's run began, is not read:
// its entry stands in for it. So is a directory's listing, by the directory's stamp. Every
// cached file and directory is stamped first, on all cores. The cache is written again when
// anything in it changed.
ScanResult scan_project(const std::filesystem::path& project_root, const Manifest& manifest,
                        const std::vector<std::string>& roots, const ScanOptions& options = {});

// The same through the open `project`, which every file and directory is read from; its size
// limit stands for the options' max_file_size.
ScanResult scan_project(const ProjectFiles& project, const Manifest& manifest,
                        const std::vector<std::string>& roots, const ScanOptions& options = {});

// What the cache of a scan with `options` is keyed by: a hash of all that decides how files are
// read (the tool's version and build, the manifest's extension table and stages' names, the
// project's directory).
// A cache written under another identity is ignored.
std::uint64_t scan_cache_identity(const std::filesystem::path& project_root,
                                  const Manifest& manifest, const ScanOptions& options);

// Scans one file's text with its language's comment rules for tags of `stages`.
TagScan scan_text(Language language, std::string_view text, const StageTable& stages);

}  // namespace tool
