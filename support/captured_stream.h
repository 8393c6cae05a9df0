#pragma once

#include <cstddef>
#include <string>

namespace support {

// One output stream of a run as it is read, kept whole up to a limit. Past the limit
// only its head and its tail are kept, so that a tool printing without end costs a
// bounded amount of memory, while what it printed first (often why) and last (often
// how it ended) can still be shown.
class CapturedStream {
 public:
  // How much of each end is kept once a stream is cut.
  static constexpr std::size_t kKeptEnd = 4096;

  // Appends to `sink` until it would pass `limit` bytes; a positive `limit`.
  CapturedStream(std::string& sink, std::size_t limit) : sink_(&sink), limit_(limit) {}

  void append(const char* bytes, std::size_t count);

  // Puts the kept tail after the head, once the stream has ended.
  void finish();

  // Every byte the stream carried, kept or not.
  std::size_t total() const { return total_; }

  bool was_cut() const { return cut_; }

  // The bytes left out between the head and the tail.
  std::size_t cut_bytes() const { return total_ - sink_->size(); }

  // The length of the head; after finish() the rest of the sink is the tail.
  std::size_t head_size() const { return head_size_; }

 private:
  void grow(std::size_t needed);
  void cut(const char* bytes, std::size_t count);
  void keep_tail(const char* bytes, std::size_t count);

  std::string* sink_;
  std::size_t limit_;
  std::size_t total_ = 0;
  bool cut_ = false;
  std::size_t head_size_ = 0;
  std::string tail_;
};

}  // namespace support
