#pragma once

#include <cstdint>
#include <vector>

#include "tool/cache/file_cache.h"

namespace tool {

// Which of a cache's entries still hold, in the cache's order: 1 for a file or directory whose
// stamp is the one its entry has, by the racy rule.
struct CacheCheck {
  std::vector<std::uint8_t> files;
  std::vector<std::uint8_t> listings;
};

// Looks at every file and directory the cache holds, relative to the open directory `project`,
// on every core, before the walk: a walk of an unchanged tree then makes no call of its own.
// Looked at early is as good as looked at when the walk comes by: a file changed in between is
// one changed just after the walk read it.
CacheCheck check_cache(int project, const FileCache& cache);

}  // namespace tool
