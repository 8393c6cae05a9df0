/*
 * Turns records of files and directory listings into one run of bytes, and those bytes back into a
 * FileCache that indexes them in place. encode_cache writes a header, the files, the listings and
 * a closing checksum; decode_cache checks them in that order of layout and keeps a path and two
 * offsets for an entry. file_result and listing decode an entry later, when asked, and lean on
 * that check. The write and read functions mirror each other field by field, so a change to one
 * needs the other and kFormatVersion changed too. Lookups need the places sorted by path without
 * repeats, which decode_cache sees to.
 */
#include "tool/cache/file_cache.h"

#include <algorithm>

#include "tool/base/requirement_id.h"
#include "tool/base/stamp_text.h"
#include "tool/cache/cache_bytes.h"

namespace tool {

namespace {

constexpr std::string_view kMagic = "QMCACHE\n";
// Raised whenever the layout below changes.
constexpr std::uint32_t kFormatVersion = 3;

// A name a directory can hold and a walk can take: not empty, not "." or "..", without '/' or
// NUL. The cache is read before the walk and may come from someone else's code (a job that
// ran before in the same working copy): a name such as "../../etc" would lead the walk out of
// the project, and no checksum tells a crafted cache from one quillmark wrote.
bool is_plain_name(std::string_view name) {
  // The length 2 is spelled out because a view made from the bare literal would end at the NUL and
  // hold only the '/'.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// A project-relative path as the walk makes it: plain names joined by '/'.
bool is_relative_path(std::string_view path) {
  for (std::size_t begin = 0;;) {
    const std::size_t slash = path.find('/', begin);
    // For "a/b" this checks "a", then "b": without a further slash the count is huge and substr
    // cuts it at the end. An empty path, a leading or trailing '/' and "a//b" each yield an empty
    // name and fail.
    if (!is_plain_name(path.substr(begin, slash - begin))) {
      return false;
    }
    if (slash == std::string_view::npos) {
      return true;
    }
    begin = slash + 1;
  }
}

// A directory's path: a relative path, or "." for the project's own.
bool is_directory_path(std::string_view path) {
  return path == "." || is_relative_path(path);
}

void write_result(ByteWriter& out, const FileResult& result) {
  out.number<std::uint8_t>(result.scanned ? 1 : 0);
  out.number<std::uint64_t>(result.bytes);
  // The flag tells a binary byte found at offset 0 from none found; the offset is written either
  // way, so that the layout does not depend on it.
  out.number<std::uint8_t>(result.binary_at ? 1 : 0);
  out.number<std::uint64_t>(result.binary_at.value_or(0));
  out.number<std::uint32_t>(static_cast<std::uint32_t>(result.tags.tags.size()));
  for (const Tag& tag : result.tags.tags) {
    out.number<std::uint8_t>(static_cast<std::uint8_t>(stage_index(tag.stage)));
    out.text(tag.id);
    out.number<std::uint64_t>(tag.line);
    out.number<std::uint64_t>(tag.column);
    // An empty text for no stamp: a stamp is never empty.
    out.text(tag.stamp.value_or(""));
    out.number<std::uint64_t>(tag.offset);
  }
  out.number<std::uint32_t>(static_cast<std::uint32_t>(result.tags.malformed.size()));
  for (const MalformedTag& tag : result.tags.malformed) {
    out.number<std::uint64_t>(tag.line);
    out.number<std::uint64_t>(tag.column);
    out.text(tag.text);
    out.text(tag.reason);
  }
  out.number<std::uint64_t>(result.tags.malformed_unlisted.count);
  out.number<std::uint64_t>(result.tags.malformed_unlisted.first_line);
}

// Reads a result into `out`, or only steps over it and checks it when `out` is null. Counts
// read from the bytes are not trusted to size anything before they are read.
void read_result(ByteReader& in, std::size_t stage_count, bool& valid, FileResult* out) {
  // Takes the plain numbers when the caller wants no result, so that checking and decoding step
  // through the bytes with the same code. The lists stay empty then.
  FileResult unused;
  FileResult& result = out != nullptr ? *out : unused;
  result.scanned = in.number<std::uint8_t>() != 0;
  result.bytes = in.number<std::uint64_t>();
  const bool binary = in.number<std::uint8_t>() != 0;
  const auto binary_at = in.number<std::uint64_t>();
  if (binary) {
    result.binary_at = static_cast<std::size_t>(binary_at);
  }
  const auto tags = in.number<std::uint32_t>();
  // A damaged count may claim four billion tags; the loop ends as soon as the bytes run out, and
  // decode_cache refuses a cache that ran short.
  for (std::uint32_t i = 0; i < tags && !in.short_read(); ++i) {
    const auto stage = in.number<std::uint8_t>();
    const std::string_view id = in.text();
    valid = valid && stage < stage_count && is_requirement_id(id);
    const auto line = static_cast<std::size_t>(in.number<std::uint64_t>());
    const auto column = static_cast<std::size_t>(in.number<std::uint64_t>());
    const std::string_view stamp = in.text();
    valid = valid && (stamp.empty() || is_stamp_text(stamp));
    const auto offset = static_cast<std::size_t>(in.number<std::uint64_t>());
    if (out != nullptr) {
      // The fallback to stage 0 keeps the number within the stage table even when the check above
      // failed, since the caller learns of that only through `valid`.
      result.tags.tags.push_back(
          {static_cast<Stage>(stage < stage_count ? stage : 0), std::string(id), line, column,
           stamp.empty() ? std::nullopt : std::optional<std::string>(stamp), offset});
    }
  }
  const auto malformed = in.number<std::uint32_t>();
  for (std::uint32_t i = 0; i < malformed && !in.short_read(); ++i) {
    const auto line = static_cast<std::size_t>(in.number<std::uint64_t>());
    const auto column = static_cast<std::size_t>(in.number<std::uint64_t>());
    // These texts are taken as they are: unlike ids and stamps, no check here limits what they
    // hold.
    const std::string_view text = in.text();
    const std::string_view reason = in.text();
    if (out != nullptr) {
      result.tags.malformed.push_back({line, column, std::string(text), std::string(reason)});
    }
  }
  result.tags.malformed_unlisted.count = static_cast<std::size_t>(in.number<std::uint64_t>());
  result.tags.malformed_unlisted.first_line = static_cast<std::size_t>(in.number<std::uint64_t>());
}

// The widths come from the fields' own types here, while read_stamp names them. A field that
// changes its size must change there too.
void write_stamp(ByteWriter& out, const FileStamp& stamp) {
  out.number(stamp.size);
  out.number(stamp.modified_ns);
  out.number(stamp.changed_ns);
  out.number(stamp.inode);
  out.number(stamp.device);
}

FileStamp read_stamp(ByteReader& in) {
  FileStamp stamp;
  stamp.size = in.number<std::uint64_t>();
  stamp.modified_ns = in.number<std::int64_t>();
  stamp.changed_ns = in.number<std::int64_t>();
  stamp.inode = in.number<std::uint64_t>();
  stamp.device = in.number<std::uint64_t>();
  return stamp;
}

// Steps over a listing's names and checks them.
void check_names(ByteReader& in, bool& valid) {
  const auto names = in.number<std::uint32_t>();
  for (std::uint32_t i = 0; i < names && !in.short_read(); ++i) {
    const std::string_view name = in.text();
    const auto kind = in.number<std::uint8_t>();
    // kOther is taken as the highest kind. for_each_name casts the stored number without a check
    // and relies on this one.
    valid = valid && is_plain_name(name) && kind <= static_cast<std::uint8_t>(EntryKind::kOther);
  }
}

// How many entries to make room for: `count`, unless the bytes cannot hold that many, as a
// damaged count would claim. A file's entry or a listing takes more than a stamp.
std::size_t most_entries(std::uint64_t count, std::string_view bytes) {
  // With a stamp of 40 bytes, a body of 4000 makes room for 100 entries at most, whatever the
  // count claims. It only limits the reservation; the reading loop still goes by the count.
  return static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes.size() / sizeof(FileStamp)));
}

// Indexes a list of entries: a count, then each entry's path, which `valid_path` checks, its
// stamp and what `check_rest` steps over and checks.
template <class Places, class CheckRest>
void index_entries(ByteReader& in, std::string_view body, Places& places, bool& valid,
                   bool (*valid_path)(std::string_view), CheckRest check_rest) {
  const auto count = in.number<std::uint64_t>();
  places.reserve(most_entries(count, body));
  for (std::uint64_t i = 0; i < count && !in.short_read(); ++i) {
    const std::string_view path = in.text();
    valid = valid && valid_path(path);
    // The offsets count from the start of the whole cache, so they serve later readers of bytes_
    // as they are. The first file's path text starts at 36 (12 of header, then identity, begun_ns
    // and the count, 8 each); for "a.c" the stamp lies at 36 + 4 + 3 = 43.
    const std::size_t at = in.at();
    read_stamp(in);
    check_rest();
    places.push_back({path, at, in.at()});
  }
}

}  // namespace

// A binary search, so `places` must be sorted by path. The index fits only the list searched: one
// from file_index means nothing to the listing functions.
std::optional<std::size_t> FileCache::index_in(const std::vector<Place>& places,
                                               std::string_view path) {
  const auto found =
      std::lower_bound(places.begin(), places.end(), path,
                       [](const Place& a, std::string_view b) { return a.path < b; });
  if (found == places.end() || found->path != path) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(found - places.begin());
}

FileStamp FileCache::stamp_of(const Place& place) const {
  ByteReader in(bytes_.bytes, place.at);
  return read_stamp(in);
}

bool FileCache::holds(const Place& place, const FileStamp& now) const {
  // An equal stamp is not enough: what was modified at or after begun_ns_ may have changed again
  // without its time showing it. With begun_ns_ at 1000, a time of 999 can hold and 1000 cannot.
  return stamp_of(place) == now && now.modified_ns < begun_ns_;
}

std::optional<std::size_t> FileCache::file_index(std::string_view path) const {
  return index_in(files_, path);
}

std::optional<std::size_t> FileCache::listing_index(std::string_view path) const {
  return index_in(listings_, path);
}

// The index is not checked; it has to be one that file_index gave for this cache.
FileStamp FileCache::file_stamp(std::size_t index) const {
  return stamp_of(files_[index]);
}

FileStamp FileCache::listing_stamp(std::size_t index) const {
  return stamp_of(listings_[index]);
}

bool FileCache::file_holds(std::size_t index, const FileStamp& now) const {
  return holds(files_[index], now);
}

bool FileCache::listing_holds(std::size_t index, const FileStamp& now) const {
  return holds(listings_[index], now);
}

std::optional<FileResult> FileCache::file_result(std::size_t index, Language language) const {
  ByteReader in(bytes_.bytes, files_[index].at);
  read_stamp(in);
  // A result stored under another language is not handed out, because the caller asks for the file
  // as `language`.
  if (in.number<std::uint16_t>() != static_cast<std::uint16_t>(language)) {
    return std::nullopt;
  }
  FileResult result;
  // Not looked at afterwards: decode_cache has passed these same bytes with the same stage count.
  bool valid = true;
  read_result(in, stage_count_, valid, &result);
  return result;
}

StoredListing FileCache::listing(std::size_t index) const {
  const Place& place = listings_[index];
  ByteReader in(bytes_.bytes, place.at);
  read_stamp(in);
  // The slice from behind the stamp to the entry's end has the form stored_names makes, count
  // included, so it can be written to a new cache without being decoded.
  return StoredListing(place.path, bytes_.bytes.substr(in.at(), place.end - in.at()));
}

std::string stored_names(const std::vector<ListedName>& names) {
  ByteWriter out;
  out.number<std::uint32_t>(static_cast<std::uint32_t>(names.size()));
  for (const ListedName& name : names) {
    out.text(name.name);
    out.number(static_cast<std::uint8_t>(name.kind));
  }
  // bytes() returns a reference, so without the move the whole text would be copied.
  return std::move(out.bytes());
}

void StoredListing::for_each_name(
    const std::function<void(std::string_view, EntryKind)>& each) const {
  ByteReader in(names_);
  const auto names = in.number<std::uint32_t>();
  for (std::uint32_t i = 0; i < names && !in.short_read(); ++i) {
    const std::string_view name = in.text();
    each(name, static_cast<EntryKind>(in.number<std::uint8_t>()));
  }
}

std::string encode_cache(std::uint64_t identity, std::int64_t begun_ns,
                         const std::vector<CacheRecord>& records,
                         const std::vector<ListingRecord>& listings) {
  std::string bytes;
  const ByteSink append = [&](std::string_view block) { bytes.append(block); };
  encode_cache(identity, begun_ns, records, listings, append);
  return bytes;
}

void encode_cache(std::uint64_t identity, std::int64_t begun_ns,
                  const std::vector<CacheRecord>& records,
                  const std::vector<ListingRecord>& listings, const ByteSink& sink) {
  // The writer keeps a pointer to the sink, not a copy; the sink outlives it here.
  ByteWriter out(&sink);
  out.raw(kMagic);
  out.number(kFormatVersion);
  out.number(identity);
  out.number(begun_ns);
  out.number<std::uint64_t>(records.size());
  // Records go out in the order given. Sorting them by path beforehand spares decode_cache the
  // sort.
  for (const CacheRecord& record : records) {
    out.text(*record.path);
    write_stamp(out, record.stamp);
    out.number<std::uint16_t>(static_cast<std::uint16_t>(record.language));
    // A record without a result still gets a full entry, made from its scanned flag and byte count
    // with no tags, so the reader needs no second layout.
    write_result(out, record.result != nullptr
                          ? *record.result
                          : FileResult{record.scanned, record.bytes, std::nullopt, {}});
  }
  out.number<std::uint64_t>(listings.size());
  for (const ListingRecord& record : listings) {
    out.text(record.path);
    write_stamp(out, record.stamp);
    // Written without a length: the names begin with their own count.
    out.raw(record.stored_names);
  }
  // Without this the last bytes, up to a block of 1 MiB, and the checksum would never reach the
  // sink.
  out.finish();
}

std::variant<FileCache, std::string> decode_cache(std::string bytes, std::uint64_t identity,
                                                  std::size_t stage_count) {
  auto held = std::make_shared<const std::string>(std::move(bytes));
  // Taken only after the string has reached its final place, since moving a short string also
  // moves its characters and would leave an earlier view dangling.
  const std::string_view view = *held;
  return decode_cache(HeldBytes{view, std::move(held)}, identity, stage_count);
}

std::variant<FileCache, std::string> decode_cache(HeldBytes held, std::uint64_t identity,
                                                  std::size_t stage_count) {
  const std::string_view bytes = held.bytes;
  constexpr std::size_t kHeader = kMagic.size() + sizeof kFormatVersion;
  if (bytes.size() < kHeader || !bytes.starts_with(kMagic)) {
    return std::string(bytes.size() < kMagic.size() ? "truncated" : "not a quillmark cache");
  }
  ByteReader in(std::string_view(bytes).substr(kMagic.size()));
  // Looked at before the checksum, so that a cache in another format is reported as such and
  // nothing behind the version is read by this layout.
  if (in.number<std::uint32_t>() != kFormatVersion) {
    return std::string("written by another version of quillmark");
  }
  // Keeps the subtraction below from cutting into the header: at least 12 bytes of it and 8 of
  // checksum, 20 in all.
  if (bytes.size() < kHeader + sizeof(std::uint64_t)) {
    return std::string("truncated");
  }
  const std::string_view body = bytes.substr(0, bytes.size() - sizeof(std::uint64_t));
  std::uint64_t stored = 0;
  // Copied out because the last eight bytes need not be aligned for a 64-bit number.
  std::memcpy(&stored, bytes.data() + body.size(), sizeof stored);
  if (stored != checksum(body)) {
    return std::string("truncated or damaged (its checksum does not match)");
  }
  // Reads from the start of the body with the header skipped, not from a shortened view, so that
  // at() gives offsets into the whole cache.
  ByteReader entries(body, kHeader);
  if (entries.number<std::uint64_t>() != identity) {
    return std::string(
        "written by another version or build of quillmark or for another extension or stage "
        "table");
  }
  FileCache cache;
  // The views taken above, and the paths indexed below, stay good: the owner of the bytes moves
  // into the cache along with them.
  cache.bytes_ = std::move(held);
  cache.begun_ns_ = entries.number<std::int64_t>();
  cache.stage_count_ = stage_count;
  bool valid = true;
  // The lambda reads from the same reader, going on right behind the stamp, and leaves it at the
  // entry's end.
  index_entries(entries, body, cache.files_, valid, is_relative_path, [&] {
    valid = valid && entries.number<std::uint16_t>() < kLanguageCount;
    read_result(entries, stage_count, valid, nullptr);
  });
  index_entries(entries, body, cache.listings_, valid, is_directory_path,
                [&] { check_names(entries, valid); });
  // Bytes left over are refused like missing ones: either way the counts do not match what is
  // there.
  if (!valid || entries.short_read() || !entries.at_end()) {
    return std::string("damaged (its entries do not add up)");
  }
  for (auto* places : {&cache.files_, &cache.listings_}) {
    const auto by_path = [](const FileCache::Place& a, const FileCache::Place& b) {
      return a.path < b.path;
    };
    // Written sorted; another order is sorted here, the last entry of a path standing.
    if (!std::is_sorted(places->begin(), places->end(), by_path)) {
      std::stable_sort(places->begin(), places->end(), by_path);
    }
    // Run backwards, unique keeps the last entry of each path and gathers the kept ones at the
    // back. Of a1, a2, b it keeps a2 and b; base() then points at a2, and the erase drops what
    // lies before it.
    const auto kept = std::unique(
        places->rbegin(), places->rend(),
        [](const FileCache::Place& a, const FileCache::Place& b) { return a.path == b.path; });
    places->erase(places->begin(), kept.base());
  }
  return cache;
}

std::uint64_t cache_identity(const std::vector<std::string>& parts) {
  ByteWriter out;
  for (const auto& part : parts) {
    // The length written before each part keeps "ab", "c" apart from "a", "bc". The order of the
    // parts counts too.
    out.text(part);
  }
  return checksum(out.bytes());
}

}  // namespace tool
