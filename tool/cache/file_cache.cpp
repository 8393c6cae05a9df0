/*
 * Turns the results of a run into one block of bytes and back, and hashes what identifies a cache.
 * encode_cache sends its values through Writer, and decode_cache takes them out through Reader in
 * the same order and widths, since the bytes carry no field names or types: a change on one side
 * needs its match on the other. Decoding tests the magic, the version, the checksum and the
 * identity before it builds an entry, and a single bad entry rejects the whole cache. A decoded
 * FileCache then answers lookups through find.
 */
#include "tool/cache/file_cache.h"

#include <cstring>
#include <type_traits>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tool {

namespace {

constexpr std::string_view kMagic = "QMCACHE\n";
// Raised whenever the layout below changes.
constexpr std::uint32_t kFormatVersion = 1;

// Fixed-width numbers in the machine's byte order: a cache is read on the machine, or the
// kind of machine, that wrote it; another order fails the magic number's neighbour, the
// version, and is rebuilt.
class Writer {
 public:
  template <class Number>
  void number(Number value) {
    static_assert(std::is_arithmetic_v<Number>);
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }

  // A 32-bit length, then the bytes without a terminator: "ab" takes 4 + 2 = 6 bytes.
  void text(std::string_view value) {
    number(static_cast<std::uint32_t>(value.size()));
    bytes_.append(value);
  }

  void raw(std::string_view value) { bytes_.append(value); }

  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Reads what Writer wrote; past the end it reads zeros and remembers that it ran short.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  template <class Number>
  Number number() {
    Number value{};
    if (take(sizeof value)) {
      // memcpy because the value may lie at an unaligned offset. take() has already moved at_ past
      // it, hence the step back.
      std::memcpy(&value, bytes_.data() + at_ - sizeof value, sizeof value);
    }
    return value;
  }

  std::string text() {
    const auto size = number<std::uint32_t>();
    // The length is tested against what is left before a string is made, so a damaged one cannot
    // cause a huge allocation.
    if (!take(size)) {
      return {};
    }
    return std::string(bytes_.substr(at_ - size, size));
  }

  bool short_read() const { return short_; }

  bool at_end() const { return at_ == bytes_.size(); }

 private:
  bool take(std::size_t count) {
    // at_ never exceeds the size, so the subtraction cannot wrap, where at_ + count could. With 10
    // bytes and at_ at 8, a request for 4 finds only 2 and fails; short_ then stays set, and every
    // later read fails too, even one that would fit.
    if (short_ || bytes_.size() - at_ < count) {
      short_ = true;
      return false;
    }
    at_ += count;
    return true;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool short_ = false;
};

void write_result(Writer& out, const FileResult& result) {
  out.number<std::uint8_t>(result.scanned ? 1 : 0);
  out.number<std::uint64_t>(result.bytes);
  // A flag of its own, as offset 0 is a real position: no offset is written as 0, 0 and a NUL at
  // the very start as 1, 0.
  out.number<std::uint8_t>(result.binary_at ? 1 : 0);
  out.number<std::uint64_t>(result.binary_at.value_or(0));
  out.number<std::uint32_t>(static_cast<std::uint32_t>(result.tags.tags.size()));
  for (const Tag& tag : result.tags.tags) {
    out.number<std::uint8_t>(static_cast<std::uint8_t>(stage_index(tag.stage)));
    out.text(tag.id);
    out.number<std::uint64_t>(tag.line);
    out.number<std::uint64_t>(tag.column);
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

// Counts read from the bytes are not trusted to size anything before they are read.
FileResult read_result(Reader& in, bool& valid) {
  FileResult result;
  result.scanned = in.number<std::uint8_t>() != 0;
  result.bytes = in.number<std::uint64_t>();
  const bool binary = in.number<std::uint8_t>() != 0;
  const auto binary_at = in.number<std::uint64_t>();
  if (binary) {
    result.binary_at = static_cast<std::size_t>(binary_at);
  }
  const auto tags = in.number<std::uint32_t>();
  // Running short ends the loop, so a false count cannot keep it spinning on zeros.
  for (std::uint32_t i = 0; i < tags && !in.short_read(); ++i) {
    const auto stage = in.number<std::uint8_t>();
    valid = valid && stage < kStageCount;
    // A stage outside the enum is replaced by the first one to keep the index in range; valid is
    // false by then, so decode_cache rejects the cache.
    Tag tag{kStages[stage < kStageCount ? stage : 0], in.text(), 0, 0};
    tag.line = static_cast<std::size_t>(in.number<std::uint64_t>());
    tag.column = static_cast<std::size_t>(in.number<std::uint64_t>());
    result.tags.tags.push_back(std::move(tag));
  }
  const auto malformed = in.number<std::uint32_t>();
  for (std::uint32_t i = 0; i < malformed && !in.short_read(); ++i) {
    MalformedTag tag;
    tag.line = static_cast<std::size_t>(in.number<std::uint64_t>());
    tag.column = static_cast<std::size_t>(in.number<std::uint64_t>());
    tag.text = in.text();
    tag.reason = in.text();
    result.tags.malformed.push_back(std::move(tag));
  }
  result.tags.malformed_unlisted.count = static_cast<std::size_t>(in.number<std::uint64_t>());
  result.tags.malformed_unlisted.first_line = static_cast<std::size_t>(in.number<std::uint64_t>());
  return result;
}

void write_stamp(Writer& out, const FileStamp& stamp) {
  // The width comes from each field's type here, so read_stamp has to name the same types.
  out.number(stamp.size);
  out.number(stamp.modified_ns);
  out.number(stamp.changed_ns);
  out.number(stamp.inode);
  out.number(stamp.device);
}

FileStamp read_stamp(Reader& in) {
  FileStamp stamp;
  stamp.size = in.number<std::uint64_t>();
  stamp.modified_ns = in.number<std::int64_t>();
  stamp.changed_ns = in.number<std::int64_t>();
  stamp.inode = in.number<std::uint64_t>();
  stamp.device = in.number<std::uint64_t>();
  return stamp;
}

std::uint64_t checksum(std::string_view bytes) {
  return XXH3_64bits(bytes.data(), bytes.size());
}

}  // namespace

// The pointer leads into entries and holds only until that entry is changed or removed.
const FileResult* FileCache::find(const std::string& path, const FileStamp& stamp,
                                  Language language) const {
  const auto found = entries.find(path);
  if (found == entries.end()) {
    return nullptr;
  }
  const CacheEntry& entry = found->second;
  const bool unchanged = entry.stamp == stamp && entry.language == language;
  return unchanged && stamp.modified_ns < begun_ns ? &entry.result : nullptr;
}

std::string encode_cache(std::uint64_t identity, std::int64_t begun_ns,
                         const std::vector<CacheRecord>& records) {
  Writer out;
  out.raw(kMagic);
  out.number(kFormatVersion);
  out.number(identity);
  out.number(begun_ns);
  out.number<std::uint64_t>(records.size());
  for (const CacheRecord& record : records) {
    out.text(*record.path);
    write_stamp(out, record.stamp);
    out.number<std::uint16_t>(static_cast<std::uint16_t>(record.language));
    write_result(out, *record.result);
  }
  // The checksum is worked out before number() appends it, so it covers all bytes but itself.
  out.number(checksum(out.bytes()));
  return std::move(out.bytes());
}

std::variant<FileCache, std::string> decode_cache(std::string_view bytes, std::uint64_t identity) {
  constexpr std::size_t kHeader = kMagic.size() + sizeof kFormatVersion;
  if (bytes.size() < kHeader || !bytes.starts_with(kMagic)) {
    return std::string(bytes.size() < kMagic.size() ? "truncated" : "not a quillmark cache");
  }
  Reader in(bytes.substr(kMagic.size()));
  // Tested before the checksum, so that a cache with another layout is named as such and not as
  // damaged.
  if (in.number<std::uint32_t>() != kFormatVersion) {
    return std::string("written by another version of quillmark");
  }
  // Keeps the subtraction below from wrapping: 8 + 4 + 8 = 20 bytes is the least that gets past
  // here.
  if (bytes.size() < kHeader + sizeof(std::uint64_t)) {
    return std::string("truncated");
  }
  const std::string_view body = bytes.substr(0, bytes.size() - sizeof(std::uint64_t));
  std::uint64_t stored = 0;
  std::memcpy(&stored, bytes.data() + body.size(), sizeof stored);
  if (stored != checksum(body)) {
    return std::string("truncated or damaged (its checksum does not match)");
  }
  Reader entries(body.substr(kHeader));
  if (entries.number<std::uint64_t>() != identity) {
    return std::string("written by another version of quillmark or for another extension table");
  }
  FileCache cache;
  cache.begun_ns = entries.number<std::int64_t>();
  const auto count = entries.number<std::uint64_t>();
  bool valid = true;
  for (std::uint64_t i = 0; i < count && !entries.short_read(); ++i) {
    std::string path = entries.text();
    CacheEntry entry;
    entry.stamp = read_stamp(entries);
    const auto language = entries.number<std::uint16_t>();
    valid = valid && language < kLanguageCount;
    entry.language = static_cast<Language>(language);
    entry.result = read_result(entries, valid);
    // If a path occurs twice, the later entry wins.
    cache.entries.insert_or_assign(std::move(path), std::move(entry));
  }
  // Bytes left over are as wrong as bytes missing: the entries have to end exactly where the
  // checksum starts.
  if (!valid || entries.short_read() || !entries.at_end()) {
    return std::string("damaged (its entries do not add up)");
  }
  return cache;
}

std::uint64_t cache_identity(const std::vector<std::string>& parts) {
  Writer out;
  for (const auto& part : parts) {
    // {"ab", "c"} and {"a", "bc"} give different bytes, as the lengths 2, 1 and 1, 2 go in too.
    out.text(part);
  }
  return checksum(out.bytes());
}

}  // namespace tool
