#include "support/captured_stream.h"

#include <algorithm>

namespace support {

namespace {

std::size_t kept_end(std::size_t limit) {
  return std::min(CapturedStream::kKeptEnd, limit / 2);
}

}  // namespace

void CapturedStream::append(const char* bytes, std::size_t count) {
  total_ += count;
  if (cut_) {
    keep_tail(bytes, count);
    return;
  }
  const std::size_t needed = sink_->size() + count;
  if (needed > limit_) {
    cut(bytes, count);
    return;
  }
  if (needed > sink_->capacity()) {
    grow(needed);
  }
  sink_->append(bytes, count);
}

// Doubles the sink's room, but never past the limit: a string's own growth could
// take twice the limit, and reserve() itself doubles any smaller growth.
void CapturedStream::grow(std::size_t needed) {
  const std::size_t room = std::min(std::max(needed, 2 * sink_->capacity()), limit_);
  if (room >= 2 * sink_->capacity()) {
    sink_->reserve(room);
    return;
  }
  std::string grown;
  grown.reserve(room);
  grown.append(*sink_);
  sink_->swap(grown);
}

void CapturedStream::cut(const char* bytes, std::size_t count) {
  // The head is the first bytes of what came so far and these; the tail is kept
  // from what follows the head, so the two never overlap.
  cut_ = true;
  const std::size_t end = kept_end(limit_);
  const std::size_t held = sink_->size();
  if (held >= end) {
    keep_tail(sink_->data() + end, held - end);
    keep_tail(bytes, count);
    sink_->resize(end);
  } else {
    const std::size_t into_head = end - held;
    sink_->append(bytes, into_head);
    keep_tail(bytes + into_head, count - into_head);
  }
  sink_->shrink_to_fit();
  head_size_ = sink_->size();
}

void CapturedStream::keep_tail(const char* bytes, std::size_t count) {
  const std::size_t end = kept_end(limit_);
  if (count >= end) {
    tail_.assign(bytes + count - end, end);
    return;
  }
  tail_.append(bytes, count);
  // Trimmed in batches, so that many small reads do not move the tail each time.
  if (tail_.size() > 2 * end) {
    tail_.erase(0, tail_.size() - end);
  }
}

void CapturedStream::finish() {
  if (!cut_) {
    return;
  }
  const std::size_t end = kept_end(limit_);
  sink_->append(tail_, tail_.size() - std::min(tail_.size(), end));
  tail_.clear();
}

}  // namespace support
