/*
 * Finds the tags in a project's files. The listed paths are narrowed to those whose file name maps
 * to a family, these are read and scanned through a parallel loop, and the outcomes are then
 * gathered into one result. Each call writes only the outcome at its own index, so the gathered
 * files keep the order of the listing however the work was spread.
 */
#include "tool/scan.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "tool/comment_spans.h"
#include "tool/parallel.h"
#include "tool/read_file.h"

namespace tool {

namespace {

// How far a file is searched for a NUL byte to call it binary.
constexpr std::size_t kBinaryProbeSize = 8192;

// An empty file has no NUL and so counts as text.
bool looks_binary(std::string_view text) {
  return std::memchr(text.data(), '\0', std::min(text.size(), kBinaryProbeSize)) != nullptr;
}

struct Candidate {
  std::string path;
  Family family;
};

// The outcome for one file, filled by whichever worker takes it.
struct Outcome {
  bool scanned = false;
  std::uint64_t bytes = 0;
  TagScan tags;
  std::optional<std::string> error;
};

// A binary file comes back neither scanned nor failed, so it adds to no count and no list.
Outcome scan_file(const std::filesystem::path& project_root, const Candidate& file) {
  // One buffer per worker thread: files are read whole, and most are dropped right away.
  thread_local std::string contents;
  Outcome outcome;
  // This overwrites the text of the thread's previous file, so no outcome may keep a view into the
  // buffer.
  if (auto reason = read_whole_file((project_root / file.path).string(), contents)) {
    outcome.error = std::move(reason);
    return outcome;
  }
  if (looks_binary(contents)) {
    return outcome;
  }
  outcome.scanned = true;
  outcome.bytes = contents.size();
  outcome.tags = scan_text(file.family, contents);
  return outcome;
}

}  // namespace

TagScan scan_text(Family family, std::string_view text) {
  // A text without a candidate is spared the search for its comments.
  if (!has_tag_candidate(text)) {
    return {};
  }
  const auto spans = comment_spans(family, text);
  return find_tags(text, spans);
}

ScanResult scan_project(const std::filesystem::path& project_root, const Manifest& manifest,
                        const std::vector<std::string>& roots) {
  FileList list = list_files(project_root, roots, ExcludeList(manifest.exclude));
  std::vector<Candidate> candidates;
  for (auto& path : list.files) {
    const auto slash = path.rfind('/');
    // For "src/a/b.cpp" the name is "b.cpp". It is a view into the path, so the family is looked
    // up before the path is moved away.
    const auto name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (const auto family = manifest.extensions.family_for(name)) {
      candidates.push_back({std::move(path), *family});
    }
  }
  // Sized up front, so that no slot moves while the calls fill them.
  std::vector<Outcome> outcomes(candidates.size());
  parallel_for(candidates.size(),
               [&](std::size_t i) { outcomes[i] = scan_file(project_root, candidates[i]); });

  ScanResult result;
  result.unreadable = std::move(list.unreadable);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    auto& outcome = outcomes[i];
    if (outcome.error) {
      result.unreadable.push_back({candidates[i].path, std::move(*outcome.error)});
      continue;
    }
    result.files_scanned += outcome.scanned ? 1 : 0;
    result.bytes_scanned += outcome.bytes;
    // A file without tags is counted above but not listed.
    if (!outcome.tags.tags.empty() || !outcome.tags.malformed.empty()) {
      result.files.push_back({std::move(candidates[i].path), std::move(outcome.tags.tags),
                              std::move(outcome.tags.malformed)});
    }
  }
  // Failures from the listing come first and those from reading after them; the sort merges both
  // into path order.
  std::stable_sort(
      result.unreadable.begin(), result.unreadable.end(),
      [](const UnreadablePath& a, const UnreadablePath& b) { return a.path < b.path; });
  return result;
}

}  // namespace tool
