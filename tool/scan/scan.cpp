#include "tool/scan/scan.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "tool/base/ascii_case.h"
#include "tool/base/usable_cores.h"
#include "tool/cache/file_stamp.h"
#include "tool/lex/comment_spans.h"
#include "tool/lex/shebang.h"
#include "tool/scan/project_files.h"
#include "tool/scan/scan_cache.h"
#include "tool/scan/sort_unique.h"

namespace tool {

namespace {

// How far a file is searched for a NUL byte to call it binary.
constexpr std::size_t kBinaryProbeSize = 8192;
// Files up to this size are read whole at once; larger ones are first searched for a tag
// candidate a block of this size at a time, so that a large file without tags (a log, a
// generated bundle, a 100 MB line) costs one block of memory.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// Starting a thread costs about as much as reading a few dozen small files, so the workers
// start only once the walk has found this many files: a small project is scanned on the
// calling thread alone.
constexpr std::size_t kFilesWorthAThread = 64;
// The walk hands the files it finds to the workers this many at a time.
constexpr std::size_t kFilesHandedOverAtOnce = 32;

// Where a NUL byte near the start of `text` marks it as binary, if one does.
std::optional<std::size_t> binary_mark(std::string_view text) {
  const void* nul = std::memchr(text.data(), '\0', std::min(text.size(), kBinaryProbeSize));
  if (nul == nullptr) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
}

struct Candidate {
  std::string path;
  // Nothing for a file without an extension, whose "#!" line may name its language.
  std::optional<Language> language;
  // Whether a link at the path is followed: only where the walk followed it (see FileFound).
  LastLink last = LastLink::kRefuse;
};

// The outcome for one file, filled by whichever worker takes it. Kept small: a large tree has
// a great many files, most of them without a tag, and each page of memory costs a fault.
struct Outcome {
  Outcome() = default;

  Outcome(FileResult result, std::optional<FileStamp> read_as, Language read_in, bool from_cache)
      : stamp(read_as),
        bytes(result.bytes),
        language(read_in),
        scanned(result.scanned),
        cached(from_cache) {
    const TagScan& tags = result.tags;
    if (result.binary_at || !tags.tags.empty() || !tags.malformed.empty() ||
        tags.malformed_unlisted.count > 0) {
      found = std::make_unique<FileResult>(std::move(result));
    }
  }

  // The file as it was opened, for the cache; nothing without a cache.
  std::optional<FileStamp> stamp;
  std::uint64_t bytes = 0;
  // What it was read as.
  Language language{};
  // Read as text (a binary file is not).
  bool scanned = false;
  // Not read: a file without an extension whose first line names no language.
  bool no_language = false;
  // Taken from the cache, not read.
  bool cached = false;
  // What else reading gave, for a file with tags, malformed tags or a NUL byte.
  std::unique_ptr<FileResult> found;
  std::unique_ptr<std::string> error;
};

enum class Search { kBinary, kNoCandidate, kCandidate };

FileResult binary_outcome(std::size_t nul_offset) {
  FileResult outcome;
  outcome.binary_at = nul_offset;
  return outcome;
}

// Reads `file` a block at a time until a tag candidate shows, keeping only a few bytes
// between blocks. Counts the bytes read into `bytes`; sets `binary_at` when the first block
// marks the file as binary.
Search search_blocks(InputFile& file, std::string& block, std::uint64_t& bytes,
                     std::optional<std::size_t>& binary_at) {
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

FileResult scan_input(InputFile& input, Language language, std::string& contents) {
  FileResult outcome;
  // A file past the size limit is searched too: only one with a candidate must be held whole.
  if (input.size_hint() > std::min<std::uint64_t>(kBlockSize, input.size_limit())) {
    std::optional<std::size_t> binary_at;
    const Search search = search_blocks(input, contents, outcome.bytes, binary_at);
    if (search == Search::kBinary) {
      return binary_outcome(*binary_at);
    }
    if (search == Search::kNoCandidate) {
      outcome.scanned = true;
      return outcome;
    }
  }
  if (!input.read_all(contents)) {
    return {};
  }
  if (const auto nul = binary_mark(contents)) {
    return binary_outcome(*nul);
  }
  outcome.scanned = true;
  outcome.bytes = contents.size();
  outcome.tags = scan_text(language, contents);
  return outcome;
}

// With a cache, `cache` is it: a file whose entry holds is not read, and the others are stamped.
Outcome scan_as(const ProjectFiles& project, const std::string& path, Language language,
                LastLink last, const ScanCache* cache) {
  if (cache != nullptr) {
    if (auto hit = cache->recall_file(path, language, last)) {
      return Outcome(std::move(hit->result), hit->stamp, language, true);
    }
  }
  // One buffer per worker thread: most files are dropped right after reading.
  thread_local std::string contents;
  InputFile input = project.open(path, last);
  FileResult result = scan_input(input, language, contents);
  release_if_large(contents);
  if (input.vanished()) {
    return Outcome();
  }
  if (input.error()) {
    Outcome failed;
    failed.error = std::make_unique<std::string>(*input.error());
    return failed;
  }
  // Stamped as the file was opened, before it was read: an edit while it is read gives it a
  // time no earlier than this run's start, and the next run reads it again.
  return Outcome(std::move(result), cache != nullptr ? input.stamp() : std::nullopt, language,
                 false);
}

// A file without an extension is a script when its first line names an interpreter; only that
// line is read to tell. The script is then opened again and read as any other file, so that the
// cache and the reading of large files need not know how its language was found.
Outcome scan_by_first_line(const ProjectFiles& project, const std::string& path, LastLink last,
                           const ScanCache* cache) {
  std::string first_line;
  std::optional<Language> language;
  {
    InputFile input = project.open(path, last);
    input.append_block(first_line, kShebangLimit);
    if (input.vanished()) {
      return Outcome();
    }
    language = shebang_language(first_line);
  }
  if (!language) {
    // Also a file that cannot be read: nothing says it is a script, and it is counted with the
    // files not scanned.
    Outcome unknown;
    unknown.no_language = true;
    return unknown;
  }
  return scan_as(project, path, *language, last, cache);
}

Outcome scan_file(const ProjectFiles& project, const Candidate& file, const ScanCache* cache) {
  return file.language ? scan_as(project, file.path, *file.language, file.last, cache)
                       : scan_by_first_line(project, file.path, file.last, cache);
}

// A list whose elements keep their place while it grows, a thousand to an allocation: a deque
// of these would allocate a block every few elements, for each of a large tree's files.
template <class T>
class StableList {
 public:
  T& operator[](std::size_t index) { return chunks_[index / kChunk][index % kChunk]; }

  const T& operator[](std::size_t index) const { return chunks_[index / kChunk][index % kChunk]; }

  std::size_t size() const { return size_; }

  void push_back(T value) {
    if (size_ % kChunk == 0) {
      chunks_.push_back(std::make_unique<T[]>(kChunk));
    }
    (*this)[size_++] = std::move(value);
  }

 private:
  static constexpr std::size_t kChunk = 1024;

  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

// The files the walk has found so far and what became of them. The walk adds files while
// the workers take them, so a file is read soon after it is found. Both go a batch at a time:
// with a warm cache a file costs one stat, and a lock and a wake-up for each would cost as much
// again. A file and its outcome keep their place while more are added.
class ScanQueue {
 public:
  // Few enough that the last files still spread over the threads.
  static constexpr std::size_t kTakenAtOnce = 8;

  // The files handed out by one take(), with where their outcomes go. Found while the lock is
  // held: the list's index may move while the walk adds files, its elements never do.
  struct Batch {
    std::array<std::pair<const Candidate*, Outcome*>, kTakenAtOnce> files{};
    std::size_t size = 0;
  };

  // Hands out each file once, in the order found, a few at a time; nothing once the walk has
  // ended and every file is handed out. Waits while the walk goes on and no file is waiting.
  std::optional<Batch> take() {
    std::unique_lock lock(mutex_);
    added_.wait(lock, [&] { return next_ < files_.size() || walk_ended_; });
    if (next_ == files_.size()) {
      return std::nullopt;
    }
    Batch batch;
    for (; batch.size < kTakenAtOnce && next_ < files_.size(); ++batch.size, ++next_) {
      batch.files[batch.size] = {&files_[next_], &outcomes_[next_]};
    }
    return batch;
  }

  // Returns how many files there are now.
  std::size_t add(std::vector<Candidate>& found) {
    std::size_t count = 0;
    {
      const std::lock_guard lock(mutex_);
      for (auto& file : found) {
        files_.push_back(std::move(file));
        outcomes_.push_back(Outcome{});
      }
      count = files_.size();
    }
    found.clear();
    added_.notify_all();
    return count;
  }

  void end_walk() {
    {
      const std::lock_guard lock(mutex_);
      walk_ended_ = true;
    }
    added_.notify_all();
  }

  // Only once every worker has finished.
  StableList<Candidate>& files() { return files_; }

  const StableList<Candidate>& files() const { return files_; }

  StableList<Outcome>& outcomes() { return outcomes_; }

  const StableList<Outcome>& outcomes() const { return outcomes_; }

 private:
  std::mutex mutex_;
  std::condition_variable added_;
  StableList<Candidate> files_;
  StableList<Outcome> outcomes_;
  std::size_t next_ = 0;
  bool walk_ended_ = false;
};

// Threads that scan the files of a queue until the walk has ended and the queue is empty.
class Workers {
 public:
  Workers(ScanQueue& queue, const ProjectFiles& project, const ScanCache* cache)
      : queue_(queue), project_(project), cache_(cache) {}

  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  ~Workers() { threads_.clear(); }

  // Starts one thread per core but the caller's, which joins in with work() after the walk.
  void start() {
    const unsigned cores = usable_cores();
    for (unsigned i = 1; i < cores; ++i) {
      threads_.emplace_back([this] { work(); });
    }
  }

  bool started() const { return !threads_.empty(); }

  // Scans files until there are none left, then waits for the other threads. Rethrows the
  // first exception a scan threw.
  void work() {
    while (const auto batch = queue_.take()) {
      for (std::size_t i = 0; i < batch->size; ++i) {
        const auto [file, outcome] = batch->files[i];
        try {
          *outcome = scan_file(project_, *file, cache_);
        } catch (...) {
          const std::lock_guard lock(failure_mutex_);
          if (!failure_) {
            failure_ = std::current_exception();
          }
        }
      }
    }
  }

  void finish() {
    threads_.clear();
    if (failure_) {
      std::rethrow_exception(failure_);
    }
  }

 private:
  ScanQueue& queue_;
  const ProjectFiles& project_;
  const ScanCache* cache_;
  std::vector<std::jthread> threads_;
  std::mutex failure_mutex_;
  std::exception_ptr failure_;
};

// The files in path order, each once: the walk's order is not quite the sorted one ("a/b"
// comes before "a.c"), and a file that two roots reach was found twice.
std::vector<std::size_t> path_order(const StableList<Candidate>& files) {
  std::vector<std::size_t> order(files.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  sort_unique(order, [&](std::size_t i) -> const std::string& { return files[i].path; });
  return order;
}

// Hands `cache` each file's new entry, in path order, and has it written.
void save(ScanCache& cache, const ScanQueue& queue, const std::vector<std::size_t>& order) {
  const auto& files = queue.files();
  const auto& outcomes = queue.outcomes();
  for (const std::size_t i : order) {
    const Outcome& outcome = outcomes[i];
    if (!outcome.error && outcome.stamp) {
      cache.take({&files[i].path, *outcome.stamp, outcome.language, outcome.found.get(),
                  outcome.scanned, outcome.bytes},
                 outcome.cached);
    }
  }
  cache.write();
}

// Whether `path` lies in the tool's own folder, whose files (the cache's) are no text of the
// project's.
bool in_tool_folder(std::string_view path) {
  return path.starts_with(kToolFolder) && path.size() > kToolFolder.size() &&
         path[kToolFolder.size()] == '/';
}

// The counts of files not scanned, by ending, sorted.
std::vector<NotScanned> not_scanned_list(const std::map<std::string, std::size_t>& counts) {
  std::vector<NotScanned> list;
  for (const auto& [ending, count] : counts) {
    list.push_back({ending, count});
  }
  return list;
}

ScanResult collect(ScanQueue& queue, const std::vector<std::size_t>& order, FileList list,
                   std::map<std::string, std::size_t> not_scanned) {
  auto& files = queue.files();
  auto& outcomes = queue.outcomes();
  ScanResult result;
  result.unreadable = std::move(list.unreadable);
  result.skipped = std::move(list.skipped);
  for (const std::size_t i : order) {
    auto& outcome = outcomes[i];
    if (outcome.no_language) {
      ++not_scanned[""];
      continue;
    }
    if (outcome.error) {
      result.unreadable.push_back({files[i].path, std::move(*outcome.error)});
      continue;
    }
    result.files_scanned += outcome.scanned ? 1 : 0;
    result.bytes_scanned += outcome.bytes;
    if (outcome.found == nullptr) {
      continue;
    }
    FileResult& read = *outcome.found;
    if (read.binary_at) {
      result.skipped.push_back({files[i].path, SkippedPath::Kind::kBinary,
                                fmt::format("binary (a NUL byte at offset {})", *read.binary_at)});
      continue;
    }
    if (!read.tags.tags.empty() || !read.tags.malformed.empty()) {
      result.files.push_back({std::move(files[i].path), std::move(read.tags.tags),
                              std::move(read.tags.malformed), read.tags.malformed_unlisted});
    }
  }
  std::stable_sort(
      result.unreadable.begin(), result.unreadable.end(),
      [](const UnreadablePath& a, const UnreadablePath& b) { return a.path < b.path; });
  std::stable_sort(result.skipped.begin(), result.skipped.end(),
                   [](const SkippedPath& a, const SkippedPath& b) { return a.path < b.path; });
  result.not_scanned = not_scanned_list(not_scanned);
  return result;
}

}  // namespace

TagScan scan_text(Language language, std::string_view text) {
  if (!has_tag_candidate(text)) {
    return {};
  }
  const auto spans = comment_spans(language, text);
  return find_tags(text, spans);
}

std::uint64_t scan_cache_identity(const std::filesystem::path& project_root,
                                  const Manifest& manifest, const ScanOptions& options) {
  return cache_identity({options.tool_version, options.tool_build,
                         manifest.extensions.fingerprint(), project_root.string()});
}

ScanResult scan_project(const std::filesystem::path& project_root, const Manifest& manifest,
                        const std::vector<std::string>& roots, const ScanOptions& options) {
  const ProjectFiles project(project_root, options.max_file_size);
  std::optional<ScanCache> cache;
  if (options.cache_directory) {
    cache.emplace(*options.cache_directory, scan_cache_identity(project_root, manifest, options),
                  project);
  }
  ScanCache* const used_cache = cache ? &*cache : nullptr;

  ScanQueue queue;
  Workers workers(queue, project, used_cache);
  std::vector<Candidate> found_files;
  // Files with an extension that no language is known for, by that extension (".in").
  std::map<std::string, std::size_t> not_scanned;
  const auto hand_over = [&] {
    if (queue.add(found_files) >= kFilesWorthAThread && !workers.started()) {
      workers.start();
    }
  };
  const auto found = [&](std::string&& path, LastLink last) {
    // The manifest declares the requirements; a tag in its comments is no evidence of them.
    // Neither the tool's folder nor the other shards' files are counted as not scanned.
    if (path == kManifestName || in_tool_folder(path) ||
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
    list = list_files(project_root, roots, ExcludeList(manifest.exclude), found, used_cache);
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
    save(*cache, queue, order);
  }
  ScanResult result = collect(queue, order, std::move(list), std::move(not_scanned));
  if (cache && cache->note()) {
    result.notes.push_back(*cache->note());
  }
  return result;
}

}  // namespace tool
