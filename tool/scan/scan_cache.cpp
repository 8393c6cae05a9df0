/*
 * Lets a scan reuse what an earlier run stored. The constructor loads the old cache and checks its
 * entries at once; after that, recall and recall_file answer from the entries that still hold,
 * while keep takes listings read anew. At the end, write compares what was used with what was
 * loaded and saves only when they differ. The listing records point into previous_ and read_, so
 * both must stay in place until then.
 */
#include "tool/scan/scan_cache.h"

#include "tool/cache/file_stamp.h"
#include "tool/scan/directory.h"
#include "tool/scan/sort_unique.h"
#include "tool/scan/tool_folder.h"

namespace tool {

// begun_ns_ is set in the initializer list, before the body checks the entries, so a file changed
// during that check counts as changed after the run began.
ScanCache::ScanCache(const CacheFolder& folder, std::uint64_t identity, std::size_t stage_count,
                     const ProjectFiles& project, WriteBlock write_block)
    : folder_(folder),
      write_block_(write_block),
      identity_(identity),
      begun_ns_(file_clock_now_ns()) {
  LoadedCache loaded = load_cache(folder_, identity_, stage_count);
  note_ = std::move(loaded.note);
  // Without the project's directory no entry can be looked at, and none is used.
  if (loaded.cache && project.directory() >= 0) {
    previous_ = std::move(loaded.cache);
    holding_ = check_cache(project.directory(), *previous_);
    listings_.reserve(previous_->listing_count());
  }
}

std::optional<CachedFile> ScanCache::recall_file(const std::string& path, Language language,
                                                 LastLink last) const {
  if (!previous_) {
    return std::nullopt;
  }
  const auto index = previous_->file_index(path);
  if (!index || !stands_for(holding_.files[*index], last)) {
    return std::nullopt;
  }
  auto result = previous_->file_result(*index, language);
  if (!result) {
    return std::nullopt;
  }
  return CachedFile{std::move(*result), previous_->file_stamp(*index)};
}

bool ScanCache::recall(const std::string& shown, LastLink last, const Enters& enters,
                       const EachName& each) {
  if (!previous_) {
    return false;
  }
  const auto index = previous_->listing_index(shown);
  if (!index || !stands_for(holding_.listings[*index], last)) {
    return false;
  }
  const FileStamp stamp = previous_->listing_stamp(*index);
  const StoredListing listing = previous_->listing(*index);
  // Recorded even when `enters` declines, since the listing was still used; write drops the
  // repeats.
  listings_.push_back({listing.path(), stamp, listing.stored_names()});
  if (enters(DirectoryId{stamp.device, stamp.inode})) {
    listing.for_each_name(each);
  }
  return true;
}

void ScanCache::keep(const std::string& shown, const FileStamp& stamp,
                     const std::vector<ListedName>& names) {
  // The cache's own folder changes with each write of the cache: its listing would never hold
  // on the next run, which would then write the cache again, unchanged tree or not.
  if (shown == kToolFolder || in_tool_folder(shown)) {
    return;
  }
  // A deque leaves its elements in place as it grows at the end, so earlier records keep pointing
  // at valid strings; a growing vector would move them.
  const auto& [path, stored] = read_.emplace_back(shown, stored_names(names));
  listings_.push_back({path, stamp, stored});
}

// Counts are enough: with nothing read anew, what was used came from the old cache, so a deleted
// file shows as 9 records against 10 entries.
bool ScanCache::unchanged(std::size_t records, bool all_recalled) const {
  return previous_ && all_recalled && read_.empty() && records == previous_->file_count() &&
         listings_.size() == previous_->listing_count();
}

// Repeats must go before the counts are compared: with 5 cached listings and one recalled twice, 6
// records would look like a change.
void ScanCache::write(const EachRecord& files) {
  // A directory that two roots reach was listed twice.
  sort_unique(listings_, [](const ListingRecord& record) { return record.path; });
  std::size_t count = 0;
  bool all_recalled = true;
  files([&](const CacheRecord&, bool from_entry) {
    ++count;
    all_recalled = all_recalled && from_entry;
  });
  if (unchanged(count, all_recalled)) {
    return;
  }
  std::vector<CacheRecord> records;
  records.reserve(count);
  files([&](const CacheRecord& record, bool) { records.push_back(record); });
  save_cache(
      folder_,
      [&](const ByteSink& sink) { encode_cache(identity_, begun_ns_, records, listings_, sink); },
      write_block_);
}

}  // namespace tool
