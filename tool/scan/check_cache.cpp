#include "tool/scan/check_cache.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "tool/base/usable_cores.h"
#include "tool/cache/file_stamp.h"

namespace tool {

CacheCheck check_cache(int project, const FileCache& cache) {
  CacheCheck check{std::vector<std::uint8_t>(cache.file_count()),
                   std::vector<std::uint8_t>(cache.listing_count())};
  // Entries are handed out a block at a time; the files' first, then the directories'.
  const std::size_t total = cache.file_count() + cache.listing_count();
  std::atomic<std::size_t> next{0};
  // `path` is each thread's own buffer: the cache's paths end without a NUL.
  const auto look = [&](std::size_t entry, std::string& path) {
    if (entry < cache.file_count()) {
      path.assign(cache.file_path(entry));
      const auto now = stamp_at(project, path);
      check.files[entry] = now && cache.file_holds(entry, *now) ? 1 : 0;
    } else {
      const std::size_t index = entry - cache.file_count();
      path.assign(cache.listing_path(index));
      const auto now = directory_stamp_at(project, path);
      check.listings[index] = now && cache.listing_holds(index, *now) ? 1 : 0;
    }
  };
  const auto look_at_some = [&] {
    constexpr std::size_t kAtOnce = 64;
    std::string path;
    for (std::size_t begin = 0; (begin = next.fetch_add(kAtOnce)) < total;) {
      for (std::size_t entry = begin; entry < std::min(total, begin + kAtOnce); ++entry) {
        look(entry, path);
      }
    }
  };
  // A thread costs about what a few hundred stats do.
  constexpr std::size_t kWorthAThread = 1024;
  {
    std::vector<std::jthread> helpers;
    if (total >= kWorthAThread) {
      for (unsigned i = 1, cores = usable_cores(); i < cores; ++i) {
        helpers.emplace_back(look_at_some);
      }
    }
    look_at_some();
  }
  return check;
}

}  // namespace tool
