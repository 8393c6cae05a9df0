#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tool/cache/cache_store.h"
#include "tool/cache/file_cache.h"
#include "tool/scan/check_cache.h"
#include "tool/scan/project_files.h"
#include "tool/scan/walk.h"

namespace tool {

// An earlier run's entry for a file that still holds: what reading it gave, and its stamp then.
struct CachedFile {
  FileResult result;
  FileStamp stamp;
};

// The cache as a scan sees it, the scan's only way to it: it answers whether a file's or a
// directory's entry still holds, takes what the scan found anew, and writes the cache again
// when anything in it changed. It keeps the cache's identity, the run's start that the racy
// rule needs and the listings the walk used, and it looks at every entry before the walk
// (check_cache). Never fails: a cache that cannot be read or written is only a slower run, and
// a note for the text report says why one was ignored.
class ScanCache final : public KeptListings {
 public:
  // Reads the cache in `folder` kept under `identity` for a project of `stage_count` stages
  // and looks at its entries beneath the project's directory. To be made before any file is read: a
  // file changed after this moment is read again by the next run. `write_block` writes the cache
  // again, as save_cache's does.
  ScanCache(const CacheFolder& folder, std::uint64_t identity, std::size_t stage_count,
            const ProjectFiles& project, WriteBlock write_block = write_all);

  ScanCache(const ScanCache&) = delete;
  ScanCache& operator=(const ScanCache&) = delete;

  // The file at `path`, read as `language` and opened as `last` says, as the earlier run read
  // it, when its entry still holds; nothing when it is to be read. Safe on many threads at once.
  std::optional<CachedFile> recall_file(const std::string& path, Language language,
                                        LastLink last) const;

  bool recall(const std::string& shown, LastLink last, const Enters& enters,
              const EachName& each) override;
  void keep(const std::string& shown, const FileStamp& stamp,
            const std::vector<ListedName>& names) override;

  // Takes each file's entry for the next run, in path order: `from_entry` when recall_file gave
  // it.
  using RecordSink = std::function<void(const CacheRecord& record, bool from_entry)>;
  // Hands `sink` the entries of the scan's files; called once or twice.
  using EachRecord = std::function<void(const RecordSink& sink)>;

  // After the walk and the reading have ended: writes the cache again, with the files' entries
  // that `files` gives and the listings the walk used, unless it would say what the cache says
  // already. An unchanged tree then costs no write, nor a copy of its entries.
  void write(const EachRecord& files);

  // Why a cache that was there was ignored, for the text report; nothing when all is well.
  const std::optional<std::string>& note() const { return note_; }

 private:
  // Whether `records` entries of files, each taken from the cache when `all_recalled`, and the
  // listings used say what the cache says.
  bool unchanged(std::size_t records, bool all_recalled) const;

  CacheFolder folder_;
  WriteBlock write_block_;
  std::uint64_t identity_;
  // Taken before any file is read: see FileCache::file_holds.
  std::int64_t begun_ns_;
  std::optional<FileCache> previous_;
  std::optional<std::string> note_;
  // Which of the previous run's entries still hold, in its order.
  CacheCheck holding_;
  // Every directory the walk listed whole, from `previous_` or read anew.
  std::vector<ListingRecord> listings_;
  // The paths and stored names of the listings read anew, which `listings_` points into.
  std::deque<std::pair<std::string, std::string>> read_;
};

}  // namespace tool
