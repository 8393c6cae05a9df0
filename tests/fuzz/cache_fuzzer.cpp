// Any bytes as the entries of a cache file, after a header of this build's magic number,
// format version and identity, and before a checksum made anew: a crafted cache carries a
// checksum as right as the tool's own, so the checksum is no defence to fuzz past. Properties:
// - decode_cache returns a cache or a reason, and throws nothing;
// - in a decoded cache every file path is plain names joined by '/', every listing's path is
//   that or ".", every listed name is a plain name ("." and ".." are not) with a known kind,
//   and every tag's id is a requirement id: nothing in it can lead a walk out of the project;
// - paths are sorted, each once, and each file's result is there for exactly one language;
// - what a decoded cache holds, written again, decodes to the same bytes once more.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "tests/fuzz/violated.h"
#include "tool/base/requirement_id.h"
#include "tool/cache/cache_bytes.h"
#include "tool/cache/file_cache.h"

namespace {

constexpr std::uint64_t kIdentity = 0x5175696c6c6d6b21;
// A project with two stages of its own: a tag of either is a stage the cache may hold.
constexpr std::size_t kStageCount = tool::StageTable::kBuiltInCount + 2;

// The magic number, the version and the identity, as this build writes them.
std::string header() {
  constexpr std::size_t kHeader = 8 + sizeof(std::uint32_t) + sizeof kIdentity;
  return tool::encode_cache(kIdentity, 0, {}, {}).substr(0, kHeader);
}

// The fuzzer's own reading of the rule, written apart from the decoder's.
bool plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") {
    return false;
  }
  for (const char c : name) {
    if (c == '/' || c == '\0') {
      return false;
    }
  }
  return true;
}

bool relative_path(std::string_view path) {
  std::size_t begin = 0;
  for (std::size_t at = 0; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') {
      if (!plain_name(path.substr(begin, at - begin))) {
        return false;
      }
      begin = at + 1;
    }
  }
  return true;
}

// What a cache holds, as a run would write it again.
struct Entries {
  std::vector<std::string> paths;
  std::vector<std::optional<tool::FileResult>> results;
  std::vector<tool::CacheRecord> records;
  std::vector<tool::ListingRecord> listings;
};

tool::Language language_at(std::size_t index) {
  return static_cast<tool::Language>(index);
}

void check_result(const tool::FileResult& result) {
  for (const tool::Tag& tag : result.tags.tags) {
    fuzz::require(tool::is_requirement_id(tag.id),
                  fmt::format("a cached tag's id is a requirement id: \"{}\"", tag.id));
  }
}

Entries entries_of(const tool::FileCache& cache) {
  Entries entries;
  entries.paths.reserve(cache.file_count());
  entries.results.reserve(cache.file_count());
  for (std::size_t i = 0; i < cache.file_count(); ++i) {
    const std::string_view path = cache.file_path(i);
    fuzz::require(relative_path(path), fmt::format("a cached file's path is plain: \"{}\"", path));
    fuzz::require(i == 0 || cache.file_path(i - 1) < path, "file paths are sorted, each once");
    std::optional<tool::Language> language;
    for (std::size_t l = 0; l < tool::kLanguageCount; ++l) {
      if (auto result = cache.file_result(i, language_at(l))) {
        fuzz::require(!language, "a file's result is there for one language");
        language = language_at(l);
        check_result(*result);
        entries.results.push_back(std::move(result));
      }
    }
    fuzz::require(language.has_value(), "a file's result is there for its language");
    entries.paths.emplace_back(path);
    entries.records.push_back(
        {&entries.paths.back(), cache.file_stamp(i), *language, &*entries.results.back()});
  }
  for (std::size_t i = 0; i < cache.listing_count(); ++i) {
    const tool::StoredListing listing = cache.listing(i);
    const std::string_view path = listing.path();
    fuzz::require(path == "." || relative_path(path),
                  fmt::format("a cached listing's path is plain: \"{}\"", path));
    fuzz::require(i == 0 || cache.listing_path(i - 1) < path,
                  "listing paths are sorted, each once");
    listing.for_each_name([](std::string_view name, tool::EntryKind kind) {
      fuzz::require(plain_name(name), fmt::format("a listed name is plain: \"{}\"", name));
      fuzz::require(kind <= tool::EntryKind::kOther, "a listed name has a known kind");
    });
    entries.listings.push_back({path, cache.listing_stamp(i), listing.stored_names()});
  }
  return entries;
}

std::string written_again(const tool::FileCache& cache) {
  const Entries entries = entries_of(cache);
  return tool::encode_cache(kIdentity, cache.begun_ns(), entries.records, entries.listings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string kHeader = header();
  std::string bytes = kHeader;
  bytes.append(reinterpret_cast<const char*>(data), size);
  const std::uint64_t sum = tool::checksum(bytes);
  bytes.append(reinterpret_cast<const char*>(&sum), sizeof sum);

  auto decoded = tool::decode_cache(std::move(bytes), kIdentity, kStageCount);
  if (const auto* reason = std::get_if<std::string>(&decoded)) {
    fuzz::require(!reason->empty(), "a refused cache says why");
    return 0;
  }
  const std::string again = written_again(std::get<tool::FileCache>(decoded));
  auto redecoded = tool::decode_cache(again, kIdentity, kStageCount);
  if (const auto* reason = std::get_if<std::string>(&redecoded)) {
    fuzz::violated(fmt::format("a cache written again from a decoded one is refused: {}", *reason));
  }
  fuzz::require(written_again(std::get<tool::FileCache>(redecoded)) == again,
                "a cache written again decodes to the same bytes");
  return 0;
}
