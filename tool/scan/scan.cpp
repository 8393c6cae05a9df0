#include "tool/scan/scan.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "tool/lex/comment_spans.h"
#include "tool/scan/parallel.h"
#include "tool/scan/read_file.h"

namespace tool {

namespace {

// How far a file is searched for a NUL byte to call it binary.
constexpr std::size_t kBinaryProbeSize = 8192;
// Files up to this size are read whole at once; larger ones are first searched for a tag
// candidate a block of this size at a time, so that a large file without tags (a log, a
// generated bundle, a 100 MB line) costs one block of memory.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

bool looks_binary(std::string_view text) {
  return std::memchr(text.data(), '\0', std::min(text.size(), kBinaryProbeSize)) != nullptr;
}

struct Candidate {
  std::string path;
  Language language;
};

// The outcome for one file, filled by whichever worker takes it.
struct Outcome {
  bool scanned = false;
  std::uint64_t bytes = 0;
  TagScan tags;
  std::optional<std::string> error;
};

enum class Search { kBinary, kNoCandidate, kCandidate };

// Reads `file` a block at a time until a tag candidate shows, keeping only a few bytes
// between blocks. Counts the bytes read into `bytes`.
Search search_blocks(InputFile& file, std::string& block, std::uint64_t& bytes) {
  block.clear();
  bool first = true;
  for (;;) {
    const std::size_t got = file.append_block(block, kBlockSize);
    bytes += got;
    if (first && looks_binary(block)) {
      return Search::kBinary;
    }
    first = false;
    if (has_tag_candidate(block)) {
      return Search::kCandidate;
    }
    if (got < kBlockSize) {
      return Search::kNoCandidate;
    }
    block = candidate_carry(block);
  }
}

// Blocks of text kept between files by a worker; one that held a large file is given back.
void release_if_large(std::string& buffer) {
  if (buffer.capacity() > 4 * kBlockSize) {
    buffer = std::string();
  }
}

Outcome scan_input(InputFile& input, Language language, std::string& contents) {
  Outcome outcome;
  if (input.size_hint() > kBlockSize) {
    const Search search = search_blocks(input, contents, outcome.bytes);
    if (search == Search::kBinary) {
      return {};
    }
    if (search == Search::kNoCandidate) {
      outcome.scanned = true;
      return outcome;
    }
  }
  if (!input.read_all(contents) || looks_binary(contents)) {
    return {};
  }
  outcome.scanned = true;
  outcome.bytes = contents.size();
  outcome.tags = scan_text(language, contents);
  return outcome;
}

Outcome scan_file(const std::filesystem::path& project_root, const Candidate& file) {
  // One buffer per worker thread: most files are dropped right after reading.
  thread_local std::string contents;
  InputFile input((project_root / file.path).string());
  Outcome outcome = scan_input(input, file.language, contents);
  release_if_large(contents);
  if (input.error()) {
    outcome = Outcome{};
    outcome.error = input.error();
  }
  return outcome;
}

}  // namespace

TagScan scan_text(Language language, std::string_view text) {
  if (!has_tag_candidate(text)) {
    return {};
  }
  const auto spans = comment_spans(language, text);
  return find_tags(text, spans);
}

ScanResult scan_project(const std::filesystem::path& project_root, const Manifest& manifest,
                        const std::vector<std::string>& roots) {
  FileList list = list_files(project_root, roots, ExcludeList(manifest.exclude));
  std::vector<Candidate> candidates;
  for (auto& path : list.files) {
    const auto slash = path.rfind('/');
    const auto name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (const auto language = manifest.extensions.language_for(name)) {
      candidates.push_back({std::move(path), *language});
    }
  }
  std::vector<Outcome> outcomes(candidates.size());
  parallel_for(candidates.size(),
               [&](std::size_t i) { outcomes[i] = scan_file(project_root, candidates[i]); });

  ScanResult result;
  result.unreadable = std::move(list.unreadable);
  result.skipped = std::move(list.skipped);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    auto& outcome = outcomes[i];
    if (outcome.error) {
      result.unreadable.push_back({candidates[i].path, std::move(*outcome.error)});
      continue;
    }
    result.files_scanned += outcome.scanned ? 1 : 0;
    result.bytes_scanned += outcome.bytes;
    if (!outcome.tags.tags.empty() || !outcome.tags.malformed.empty()) {
      result.files.push_back({std::move(candidates[i].path), std::move(outcome.tags.tags),
                              std::move(outcome.tags.malformed), outcome.tags.malformed_unlisted});
    }
  }
  std::stable_sort(
      result.unreadable.begin(), result.unreadable.end(),
      [](const UnreadablePath& a, const UnreadablePath& b) { return a.path < b.path; });
  return result;
}

}  // namespace tool
