#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tool {

// Where a ByteWriter puts its bytes, a block at a time.
using ByteSink = std::function<void(std::string_view)>;

// Writes fixed-width numbers in the machine's byte order, and texts with their length: a
// cache is read on the machine, or the kind of machine, that wrote it; another order fails the
// magic number's neighbour, the version, and is rebuilt.
class ByteWriter {
 public:
  // Holds everything written, in bytes().
  ByteWriter() = default;

  // Hands the bytes to `sink` a block at a time, keeping their XXH3 checksum, instead of
  // holding them all: the cache of a large tree is never whole in memory.
  explicit ByteWriter(const ByteSink* sink);

  ByteWriter(const ByteWriter&) = delete;
  ByteWriter& operator=(const ByteWriter&) = delete;

  ~ByteWriter();

  template <class Number>
  void number(Number value) {
    static_assert(std::is_arithmetic_v<Number>);
    raw(std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
  }

  void text(std::string_view value) {
    number(static_cast<std::uint32_t>(value.size()));
    raw(value);
  }

  void raw(std::string_view value) {
    bytes_.append(value);
    if (sink_ != nullptr && bytes_.size() >= kBlock) {
      flush();
    }
  }

  // Without a sink: everything written.
  std::string& bytes() { return bytes_; }

  // With a sink: hands over what is held, then the checksum of everything written.
  void finish();

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;

  void flush();

  const ByteSink* sink_ = nullptr;
  // XXH3's streaming state, which its header keeps to the one file that includes it.
  void* checksum_ = nullptr;
  std::string bytes_;
};

// Reads what ByteWriter wrote; past the end it reads zeros and remembers that it ran short.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}

  template <class Number>
  Number number() {
    Number value{};
    if (take(sizeof value)) {
      std::memcpy(&value, bytes_.data() + at_ - sizeof value, sizeof value);
    }
    return value;
  }

  std::string_view text() {
    const auto size = number<std::uint32_t>();
    if (!take(size)) {
      return {};
    }
    return bytes_.substr(at_ - size, size);
  }

  bool short_read() const { return short_; }

  std::size_t at() const { return at_; }

  bool at_end() const { return at_ == bytes_.size(); }

 private:
  bool take(std::size_t count) {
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

// The XXH3 checksum of `bytes`, as ByteWriter::finish writes it.
std::uint64_t checksum(std::string_view bytes);

}  // namespace tool
