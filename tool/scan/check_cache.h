#pragma once

#include <cstdint>
#include <vector>

#include "tool/cache/file_cache.h"
#include "tool/scan/open_path.h"

namespace tool {

// Whether a cache's entry still stands for its file or directory.
enum class Holding : std::uint8_t {
  // Changed or gone since it was read, something else in its place, or a listing that names
  // something as what it is not.
  kNo,
  // As it was read, and no link.
  kYes,
  // As it was read, through a link at the entry's path: it stands for the path only where the
  // walk follows that link, having found that it leads inside the project.
  kThroughLink,
};

// Whether an entry that `holding` describes stands for its path opened as `last` says.
inline bool stands_for(Holding holding, LastLink last) {
  return holding == Holding::kYes ||
         (holding == Holding::kThroughLink && last == LastLink::kFollow);
}

// Which of a cache's entries still hold, in the cache's order, by the racy rule.
struct CacheCheck {
  std::vector<Holding> files;
  std::vector<Holding> listings;
};

// Looks at every file and directory the cache holds, relative to the open directory `project`,
// on every core, before the walk: a walk of an unchanged tree then makes no call of its own.
// Looked at early is as good as looked at when the walk comes by: a file changed in between is
// one changed just after the walk read it.
//
// The cache may be anyone's who could run code in the working copy before, so a listing holds
// only when each name in it is, without a link at the name followed, the kind the listing
// says: one calling a link a directory or a file would lead the walk past the check of where
// the link leads. Each path is looked at without following a link at its last name, and what
// a link leads to is stamped only to stand for a walk that follows it (kThroughLink).
CacheCheck check_cache(int project, const FileCache& cache);

}  // namespace tool
