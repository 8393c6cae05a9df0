#include "tool/scan/file_outcome.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "tool/lex/shebang.h"
#include "tool/lex/tags.h"
#include "tool/scan/read_file.h"
#include "tool/scan/scan.h"

namespace tool {

namespace {

// How far a file is searched for a NUL byte to call it binary.
constexpr std::size_t kBinaryProbeSize = 8192;
// Files up to this size are read whole at once; larger ones are first searched for a tag
// candidate a block of this size at a time, so that a large file without tags (a log, a
// generated bundle, a 100 MB line) costs one block of memory.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// Where a NUL byte near the start of `text` marks it as binary, if one does.
std::optional<std::size_t> binary_mark(std::string_view text) {
  const void* nul = std::memchr(text.data(), '\0', std::min(text.size(), kBinaryProbeSize));
  if (nul == nullptr) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
}

enum class Search { kBinary, kNoCandidate, kCandidate };

FileResult binary_result(std::size_t nul_offset) {
  FileResult result;
  result.binary_at = nul_offset;
  return result;
}

// Reads `file` a block at a time until a tag candidate shows, keeping only a few bytes
// between blocks. Counts the bytes read into `bytes`; sets `binary_at` when the first block
// marks the file as binary.
Search search_blocks(InputFile& file, const StageTable& stages, std::string& block,
                     std::uint64_t& bytes, std::optional<std::size_t>& binary_at) {
  block.clear();
  bool first = true;
  for (;;) {
    const std::size_t got = file.append_block(block, kBlockSize);
    bytes += got;
    if (first) {
      binary_at = binary_mark(block);
      if (binary_at) {
        return Search::kBinary;
      }
    }
    first = false;
    if (has_tag_candidate(block, stages)) {
      return Search::kCandidate;
    }
    if (got < kBlockSize) {
      return Search::kNoCandidate;
    }
    block = candidate_carry(block, stages);
  }
}

// Blocks of text kept between files by a worker; one that held a large file is given back.
void release_if_large(std::string& buffer) {
  if (buffer.capacity() > 4 * kBlockSize) {
    buffer = std::string();
  }
}

FileResult scan_input(InputFile& input, Language language, const StageTable& stages,
                      std::string& contents) {
  FileResult result;
  // A file past the size limit is searched too: only one with a candidate must be held whole.
  if (input.size_hint() > std::min<std::uint64_t>(kBlockSize, input.size_limit())) {
    std::optional<std::size_t> binary_at;
    const Search search = search_blocks(input, stages, contents, result.bytes, binary_at);
    if (search == Search::kBinary) {
      return binary_result(*binary_at);
    }
    if (search == Search::kNoCandidate) {
      result.scanned = true;
      return result;
    }
  }
  if (!input.read_all(contents)) {
    return {};
  }
  if (const auto nul = binary_mark(contents)) {
    return binary_result(*nul);
  }
  result.scanned = true;
  result.bytes = contents.size();
  result.tags = scan_text(language, contents, stages);
  return result;
}

// With a cache, `cache` is it: a file whose entry holds is not read, and the others are stamped.
FileOutcome scan_as(const ProjectFiles& project, const std::string& path, Language language,
                    LastLink last, const ScanCache* cache, const StageTable& stages) {
  if (cache != nullptr) {
    if (auto hit = cache->recall_file(path, language, last)) {
      return FileOutcome(std::move(hit->result), hit->stamp, language, true);
    }
  }
  // One buffer per worker thread: most files are dropped right after reading.
  thread_local std::string contents;
  InputFile input = project.open(path, last);
  FileResult result = scan_input(input, language, stages, contents);
  release_if_large(contents);
  if (input.vanished()) {
    return FileOutcome();
  }
  if (input.error()) {
    FileOutcome failed;
    failed.error = std::make_unique<std::string>(*input.error());
    return failed;
  }
  // Stamped as the file was opened, before it was read: an edit while it is read gives it a
  // time no earlier than this run's start, and the next run reads it again.
  return FileOutcome(std::move(result), cache != nullptr ? input.stamp() : std::nullopt, language,
                     false);
}

// A file without an extension is a script when its first line names an interpreter; only that
// line is read to tell. The script is then opened again and read as any other file, so that the
// cache and the reading of large files need not know how its language was found.
FileOutcome scan_by_first_line(const ProjectFiles& project, const std::string& path, LastLink last,
                               const ScanCache* cache, const StageTable& stages) {
  std::string first_line;
  std::optional<Language> language;
  {
    InputFile input = project.open(path, last);
    input.append_block(first_line, kShebangLimit);
    if (input.vanished()) {
      return FileOutcome();
    }
    language = shebang_language(first_line);
  }
  if (!language) {
    // Also a file that cannot be read: nothing says it is a script, and it is counted with the
    // files not scanned.
    FileOutcome unknown;
    unknown.no_language = true;
    return unknown;
  }
  return scan_as(project, path, *language, last, cache, stages);
}

}  // namespace

FileOutcome outcome_of(const ProjectFiles& project, const FoundFile& file, const ScanCache* cache,
                       const StageTable& stages) {
  return file.language ? scan_as(project, file.path, *file.language, file.last, cache, stages)
                       : scan_by_first_line(project, file.path, file.last, cache, stages);
}

}  // namespace tool
