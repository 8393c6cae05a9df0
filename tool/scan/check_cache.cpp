#include "tool/scan/check_cache.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <optional>
#include <string>
#include <thread>

#include "tool/base/usable_cores.h"
#include "tool/cache/file_stamp.h"
#include "tool/scan/directory.h"

namespace tool {

namespace {

// What the first look at an entry found, for the second.
struct Looked {
  Holding holding = Holding::kNo;
  // What stands at the entry's path, a link being a link; nothing for nothing.
  std::optional<EntryKind> kind;
};

// Entries [0, total) to be looked at, handed out `at_once` at a time to whichever thread asks.
struct Pass {
  std::size_t total = 0;
  std::size_t at_once = 1;
  std::atomic<std::size_t> next{0};
};

// Calls `look(index, path)` for each index of `pass` that this thread takes. `path` is the
// thread's own buffer: the cache's paths end without a NUL.
template <class Look>
void take_part(Pass& pass, const Look& look, std::string& path) {
  for (std::size_t begin = 0; (begin = pass.next.fetch_add(pass.at_once)) < pass.total;) {
    for (std::size_t index = begin; index < std::min(pass.total, begin + pass.at_once); ++index) {
      look(index, path);
    }
  }
}

// Runs the two passes on `threads` threads, the same ones for both: a thread costs about what a
// few hundred stats do.
template <class First, class Second>
void in_two_passes(unsigned threads, Pass& first, const First& look_first, Pass& second,
                   const Second& look_second) {
  std::barrier first_done(static_cast<std::ptrdiff_t>(threads));
  const auto work = [&] {
    std::string path;
    try {
      take_part(first, look_first, path);
    } catch (...) {
      // The others go on without this thread rather than wait for it for ever.
      first_done.arrive_and_drop();
      throw;
    }
    // The second pass reads what the first found, all of it.
    first_done.arrive_and_wait();
    take_part(second, look_second, path);
  };
  std::vector<std::jthread> helpers;
  for (unsigned i = 1; i < threads; ++i) {
    helpers.emplace_back(work);
  }
  work();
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

// A name of a cached listing and the kind it gives the name.
struct ListedKind {
  std::string_view name;
  EntryKind kind;
};

// A directory with this many names to look at is listed once instead, for about what a few
// stats cost.
constexpr std::size_t kWorthAListing = 8;

// Whether each of `names` is, in the directory at `path`, the kind it is given, by one listing
// of the directory (opened as `last` says).
bool listed_as(int project, const std::string& path, LastLink last,
               const std::vector<ListedKind>& names) {
  DirectoryListing listing = list_directory_at(project, path, last);
  if (listing.error || !listing.id) {
    return false;
  }
  auto& entries = listing.entries;
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return std::all_of(names.begin(), names.end(), [&](const ListedKind& listed) {
    const auto found = std::lower_bound(
        entries.begin(), entries.end(), listed.name,
        [](const DirectoryEntry& entry, std::string_view name) { return entry.name < name; });
    return found != entries.end() && found->name == listed.name && !found->error &&
           !found->vanished && found->kind == listed.kind;
  });
}

}  // namespace

CacheCheck check_cache(int project, const FileCache& cache) {
  std::vector<Looked> files(cache.file_count());
  std::vector<Looked> listings(cache.listing_count());
  // Worth a thread each only for as many entries as a thread's start costs in stats.
  constexpr std::size_t kWorthAThread = 1024;
  const unsigned threads =
      files.size() + listings.size() >= kWorthAThread ? std::max(1U, usable_cores()) : 1;
  // First the files, then the directories, each path stamped once.
  Pass stamps{files.size() + listings.size(), 64};
  const auto stamp_entry = [&](std::size_t entry, std::string& path) {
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
  // Then each name of each listing that holds, most of them looked at already as a file or a
  // directory of the cache's.
  const auto looked_for = [&](const std::string& child, EntryKind said) -> const Looked* {
    if (said == EntryKind::kFile) {
      if (const auto index = cache.file_index(child)) {
        return &files[*index];
      }
    } else if (said == EntryKind::kDirectory) {
      if (const auto index = cache.listing_index(child)) {
        return &listings[*index];
      }
    }
    return nullptr;
  };
  CacheCheck check{std::vector<Holding>(files.size()), std::vector<Holding>(listings.size())};
  Pass names{listings.size(), 16};
  const auto check_names = [&](std::size_t index, std::string& child) {
    if (listings[index].holding == Holding::kNo) {
      return;
    }
    const std::string_view parent = cache.listing_path(index);
    const auto child_path = [&](std::string_view name) {
      child.clear();
      if (parent != ".") {
        child.append(parent).push_back('/');
      }
      child.append(name);
    };
    // The names no entry vouches for: links, files read as no language, excluded directories.
    thread_local std::vector<ListedKind> unvouched;
    unvouched.clear();
    bool names_hold = true;
    cache.listing(index).for_each_name([&](std::string_view name, EntryKind said) {
      if (!names_hold) {
        return;
      }
      child_path(name);
      if (const Looked* looked = looked_for(child, said)) {
        names_hold = looked->kind == said;
      } else {
        unvouched.push_back({name, said});
      }
    });
    if (names_hold && unvouched.size() >= kWorthAListing) {
      child.assign(parent);
      const LastLink last =
          listings[index].holding == Holding::kThroughLink ? LastLink::kFollow : LastLink::kRefuse;
      names_hold = listed_as(project, child, last, unvouched);
    } else {
      for (std::size_t i = 0; names_hold && i < unvouched.size(); ++i) {
        child_path(unvouched[i].name);
        names_hold = entry_kind_at(project, child) == unvouched[i].kind;
      }
    }
    check.listings[index] = names_hold ? listings[index].holding : Holding::kNo;
  };
  in_two_passes(threads, stamps, stamp_entry, names, check_names);
  for (std::size_t i = 0; i < files.size(); ++i) {
    check.files[i] = files[i].holding;
  }
  return check;
}

}  // namespace tool
