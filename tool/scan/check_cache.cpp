#include "tool/scan/check_cache.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "tool/base/usable_cores.h"
#include "tool/cache/file_stamp.h"

namespace tool {

namespace {

// What the first look at an entry found, for the second.
struct Looked {
  Holding holding = Holding::kNo;
  // What stands at the entry's path, a link being a link; nothing for nothing.
  std::optional<EntryKind> kind;
};

// Calls `look(index, path)` for each index in [0, total), handed out `at_once` at a time, on
// `threads` threads. `path` is each thread's own buffer: the cache's paths end without a NUL.
template <class Look>
void look_at_all(std::size_t total, std::size_t at_once, unsigned threads, const Look& look) {
  std::atomic<std::size_t> next{0};
  const auto look_at_some = [&] {
    std::string path;
    for (std::size_t begin = 0; (begin = next.fetch_add(at_once)) < total;) {
      for (std::size_t index = begin; index < std::min(total, begin + at_once); ++index) {
        look(index, path);
      }
    }
  };
  std::vector<std::jthread> helpers;
  for (unsigned i = 1; i < threads; ++i) {
    helpers.emplace_back(look_at_some);
  }
  look_at_some();
}

template <class Holds>
Looked look_at(int project, const std::string& path, EntryKind wanted, const Holds& holds) {
  const auto entry = entry_stamp_at(project, path, wanted);
  if (!entry) {
    return {};
  }
  if (!entry->stamp || !holds(*entry->stamp)) {
    return {Holding::kNo, entry->kind};
  }
  return {entry->kind == EntryKind::kLink ? Holding::kThroughLink : Holding::kYes, entry->kind};
}

}  // namespace

CacheCheck check_cache(int project, const FileCache& cache) {
  std::vector<Looked> files(cache.file_count());
  std::vector<Looked> listings(cache.listing_count());
  // A thread costs about what a few hundred stats do.
  constexpr std::size_t kWorthAThread = 1024;
  const unsigned threads =
      files.size() + listings.size() >= kWorthAThread ? std::max(1U, usable_cores()) : 1;
  // The files first, then the directories, each path stamped once.
  const auto look_at_entry = [&](std::size_t entry, std::string& path) {
    if (entry < files.size()) {
      path.assign(cache.file_path(entry));
      files[entry] = look_at(project, path, EntryKind::kFile,
                             [&](const FileStamp& now) { return cache.file_holds(entry, now); });
      return;
    }
    const std::size_t index = entry - files.size();
    path.assign(cache.listing_path(index));
    listings[index] = look_at(project, path, EntryKind::kDirectory, [&](const FileStamp& now) {
      return cache.listing_holds(index, now);
    });
  };
  look_at_all(files.size() + listings.size(), 64, threads, look_at_entry);

  CacheCheck check{std::vector<Holding>(files.size()), std::vector<Holding>(listings.size())};
  for (std::size_t i = 0; i < files.size(); ++i) {
    check.files[i] = files[i].holding;
  }
  // Then each name of each listing that holds, most of them looked at already as a file or a
  // directory of the cache's: the others (a link, a file read as no language) are looked at
  // here.
  const auto kind_of = [&](const std::string& child, EntryKind said) -> std::optional<EntryKind> {
    if (said == EntryKind::kFile) {
      if (const auto index = cache.file_index(child)) {
        return files[*index].kind;
      }
    } else if (said == EntryKind::kDirectory) {
      if (const auto index = cache.listing_index(child)) {
        return listings[*index].kind;
      }
    }
    return entry_kind_at(project, child);
  };
  look_at_all(listings.size(), 4, threads, [&](std::size_t index, std::string& child) {
    if (listings[index].holding == Holding::kNo) {
      return;
    }
    const std::string_view parent = cache.listing_path(index);
    bool names_hold = true;
    cache.listing(index).for_each_name([&](std::string_view name, EntryKind said) {
      if (!names_hold) {
        return;
      }
      child.clear();
      if (parent != ".") {
        child.append(parent).push_back('/');
      }
      child.append(name);
      names_hold = kind_of(child, said) == said;
    });
    check.listings[index] = names_hold ? listings[index].holding : Holding::kNo;
  });
  return check;
}

}  // namespace tool
