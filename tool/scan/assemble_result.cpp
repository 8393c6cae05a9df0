/*
 * Turns the finished outcomes of the scan queue into cache entries and the final result.
 * path_order gives the indices that the other two functions walk, so both see the files in the
 * same order. save_outcomes has to run before assemble_result, which moves paths and tags out of
 * the queue that the cache entries point to.
 */
#include "tool/scan/assemble_result.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "tool/scan/sort_unique.h"

namespace tool {

namespace {

// The counts of files not scanned, by ending, sorted.
std::vector<NotScanned> not_scanned_list(const std::map<std::string, std::size_t>& counts) {
  std::vector<NotScanned> list;
  for (const auto& [ending, count] : counts) {
    list.push_back({ending, count});
  }
  return list;
}

}  // namespace

std::vector<std::size_t> path_order(const StableList<FoundFile>& files) {
  std::vector<std::size_t> order(files.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  sort_unique(order, [&](std::size_t i) -> const std::string& { return files[i].path; });
  return order;
}

void save_outcomes(ScanCache& cache, const ScanQueue& queue,
                   const std::vector<std::size_t>& order) {
  const auto& files = queue.files();
  const auto& outcomes = queue.outcomes();
  cache.write([&](const ScanCache::RecordSink& sink) {
    for (const std::size_t i : order) {
      const FileOutcome& outcome = outcomes[i];
      // A file that failed, or that has no stamp to compare later, gets no entry.
      if (!outcome.error && outcome.stamp) {
        sink({&files[i].path, *outcome.stamp, outcome.language, outcome.found.get(),
              outcome.scanned, outcome.bytes},
             outcome.cached);
      }
    }
  });
}

ScanResult assemble_result(ScanQueue& queue, const std::vector<std::size_t>& order, FileList list,
                           std::map<std::string, std::size_t> not_scanned) {
  auto& files = queue.files();
  auto& outcomes = queue.outcomes();
  ScanResult result;
  result.unreadable = std::move(list.unreadable);
  result.skipped = std::move(list.skipped);
  for (const std::size_t i : order) {
    auto& outcome = outcomes[i];
    // Tested first, so such a file adds nothing to the scanned files and bytes.
    if (outcome.no_language) {
      ++not_scanned[""];
      continue;
    }
    if (outcome.error) {
      result.unreadable.push_back({files[i].path, std::move(*outcome.error)});
      continue;
    }
    // Counted before the checks below, so a binary file or one without findings still adds to the
    // totals.
    result.files_scanned += outcome.scanned ? 1 : 0;
    result.bytes_scanned += outcome.bytes;
    if (outcome.found == nullptr) {
      continue;
    }
    FileResult& found = *outcome.found;
    if (found.binary_at) {
      result.skipped.push_back({files[i].path, SkippedPath::Kind::kBinary,
                                fmt::format("binary (a NUL byte at offset {})", *found.binary_at)});
      continue;
    }
    // A file with neither tags nor listed malformed ones is left out. Moving its path is fine
    // because each index comes up once in `order`.
    if (!found.tags.tags.empty() || !found.tags.malformed.empty()) {
      result.files.push_back({std::move(files[i].path), std::move(found.tags.tags),
                              std::move(found.tags.malformed), found.tags.malformed_unlisted});
    }
  }
  // The walk's own entries come first in both lists, so they are sorted again with those added
  // here; `files` already follows `order`.
  std::stable_sort(
      result.unreadable.begin(), result.unreadable.end(),
      [](const UnreadablePath& a, const UnreadablePath& b) { return a.path < b.path; });
  std::stable_sort(result.skipped.begin(), result.skipped.end(),
                   [](const SkippedPath& a, const SkippedPath& b) { return a.path < b.path; });
  result.not_scanned = not_scanned_list(not_scanned);
  return result;
}

}  // namespace tool
