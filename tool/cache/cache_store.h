#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tool/cache/file_cache.h"

namespace tool {

// What a run found in its cache folder.
struct LoadedCache {
  // Nothing when there was no cache or it could not be used.
  std::optional<FileCache> cache;
  // Why a cache that was there is ignored, for the text report ("the cache was ignored and is
  // rebuilt: truncated"); nothing when all is well or there was none.
  std::optional<std::string> note;
};

// Reads the cache in `directory` and checks it against `identity`. Never fails: a cache that
// is missing, unreadable, damaged or from another version is no cache.
LoadedCache load_cache(const std::filesystem::path& directory, std::uint64_t identity);

// Writes the bytes that `write` hands its sink as the cache in `directory`, creating the folder
// with a .gitignore of "*" so that it never shows in git status. Atomic: the bytes go to a
// temporary file that takes the cache's name only once it is whole, so a run killed meanwhile, or
// two runs at once, leave one whole cache or the old one. Never fails: a cache that cannot be
// written (a read-only project) is only a slower next run.
void save_cache(const std::filesystem::path& directory,
                const std::function<void(const ByteSink&)>& write);

}  // namespace tool
