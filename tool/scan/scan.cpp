#include "tool/scan/scan.h"

#include <map>
#include <optional>

#include "tool/base/ascii_case.h"
#include "tool/lex/comment_spans.h"
#include "tool/scan/assemble_result.h"
#include "tool/scan/file_outcome.h"
#include "tool/scan/project_files.h"
#include "tool/scan/scan_cache.h"
#include "tool/scan/scan_queue.h"
#include "tool/scan/scan_workers.h"
#include "tool/scan/tool_folder.h"

namespace tool {

namespace {

// Starting a thread costs about as much as reading a few dozen small files, so the workers
// start only once the walk has found this many files: a small project is scanned on the
// calling thread alone.
constexpr std::size_t kFilesWorthAThread = 64;
// The walk hands the files it finds to the workers this many at a time.
constexpr std::size_t kFilesHandedOverAtOnce = 32;

}  // namespace

TagScan scan_text(Language language, std::string_view text, const StageTable& stages) {
  if (!has_tag_candidate(text, stages)) {
    return {};
  }
  const auto spans = comment_spans(language, text);
  return find_tags(text, spans, stages);
}

std::uint64_t scan_cache_identity(const std::filesystem::path& project_root,
                                  const Manifest& manifest, const ScanOptions& options) {
  // A tag's stage is stored as its place in the table: another table reads the files anew.
  return cache_identity({options.tool_version, options.tool_build,
                         manifest.extensions.fingerprint(), manifest.stages.names(),
                         project_root.string()});
}

ScanResult scan_project(const std::filesystem::path& project_root, const Manifest& manifest,
                        const std::vector<std::string>& roots, const ScanOptions& options) {
  return scan_project(ProjectFiles(project_root, options.max_file_size), manifest, roots, options);
}

ScanResult scan_project(const ProjectFiles& project, const Manifest& manifest,
                        const std::vector<std::string>& roots, const ScanOptions& options) {
  std::optional<ScanCache> cache;
  if (options.cache_directory) {
    cache.emplace(*options.cache_directory, scan_cache_identity(project.root(), manifest, options),
                  manifest.stages.size(), project, options.write_cache);
  }
  ScanCache* const used_cache = cache ? &*cache : nullptr;

  ScanQueue queue;
  ScanWorkers workers(queue, project, used_cache, manifest.stages);
  std::vector<FoundFile> found_files;
  // Files with an extension that no language is known for, by that extension (".in").
  std::map<std::string, std::size_t> not_scanned;
  const auto hand_over = [&] {
    if (queue.add(found_files) >= kFilesWorthAThread && !workers.started()) {
      workers.start();
    }
  };
  const auto found = [&](std::string&& path, LastLink last) {
    // The manifest and its sources declare the requirements; a tag in them is no evidence of
    // them. Neither the tool's folder nor the other shards' files are counted as not scanned.
    if (path == kManifestName || in_tool_folder(path) ||
        std::ranges::find(manifest.source_files, path) != manifest.source_files.end() ||
        (options.shard && !in_shard(path, *options.shard))) {
      return;
    }
    const auto slash = path.rfind('/');
    const auto name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    std::optional<Language> language = manifest.extensions.language_for(name);
    const auto extension = extension_of(name);
    if (!language && extension) {
      ++not_scanned[lowercase_ascii(*extension)];
      return;
    }
    found_files.push_back({std::move(path), language, last});
    if (found_files.size() == kFilesHandedOverAtOnce) {
      hand_over();
    }
  };
  FileList list;
  try {
    list = list_files(project, roots, ExcludeList(manifest.exclude), found, used_cache);
  } catch (...) {
    queue.end_walk();
    throw;
  }
  hand_over();
  queue.end_walk();
  workers.work();
  workers.finish();

  const auto order = path_order(queue.files());
  if (cache) {
    save_outcomes(*cache, queue, order);
  }
  ScanResult result = assemble_result(queue, order, std::move(list), std::move(not_scanned));
  if (cache && cache->note()) {
    result.notes.push_back(*cache->note());
  }
  return result;
}

}  // namespace tool
