#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tool/base/write_all.h"
#include "tool/cache/file_cache.h"

namespace tool {

// The name of the files' cache in the cache folder.
inline constexpr std::string_view kFilesCacheName = "files";

// Where a run keeps its cache: the folder `inside` beneath `base`.
struct CacheFolder {
  // Taken as given, links and all: the project's root, or --cache-dir as the user wrote it
  // (made when missing).
  std::filesystem::path base;
  // Names beneath `base`, each opened without following a link and used only while it is a
  // directory owned by the user running quillmark: ".quillmark/cache" in the project, where a
  // checkout may have planted a link or another's directory; empty for --cache-dir.
  std::filesystem::path inside;
};

// What a run found in its cache folder.
struct LoadedCache {
  // Nothing when there was no cache or it could not be used.
  std::optional<FileCache> cache;
  // Why a cache that was there is ignored, for the text report ("the cache was ignored and is
  // rebuilt: truncated"), or why the folder is not used at all; nothing when all is well or
  // there was none.
  std::optional<std::string> note;
};

// Reads the cache in `folder` and checks it against `identity` and `stage_count` (as
// decode_cache does). Never fails: a cache that is
// missing, unreadable, damaged, from another version or not a regular file is no cache, and so
// is a folder that is a link, not a directory or another user's. Never waits on a FIFO.
LoadedCache load_cache(const CacheFolder& folder, std::uint64_t identity, std::size_t stage_count);

// Writes the bytes that `write` hands its sink as the cache in `folder`, creating the folder
// with a .gitignore of "*" so that it never shows in git status. Atomic: the bytes go to a
// temporary file that takes the cache's name only once it is whole, so a run killed meanwhile, or
// two runs at once, leave one whole cache or the old one. Writes nothing outside the folder and
// nothing through a link. Never fails: a cache that cannot be written (a read-only project, a
// folder load_cache refuses, a full disk) is only a slower next run, and leaves the cache that
// was there. `write_block` writes each block as write_all does, or as a test's failing stand-in.
// `name` is the file's in the folder: the files' cache unless another is named.
using WriteBlock = bool (*)(int fd, std::string_view bytes);
void save_cache(const CacheFolder& folder, const std::function<void(const ByteSink&)>& write,
                WriteBlock write_block = write_all, std::string_view name = kFilesCacheName);

// Another file of the cache folder, `name`, read whole as load_cache reads its own, with the
// same refusals; nothing when it is not there or not to be used.
std::optional<std::string> load_cache_file(const CacheFolder& folder, std::string_view name);

// Writes the file `name` of the cache folder, as save_cache writes its own.
void save_cache_file(const CacheFolder& folder, std::string_view name, std::string_view bytes);

}  // namespace tool
