/*
 * Passes ByteWriter's held bytes on to its sink while an XXH3 state sums them, and sums a whole
 * text in one call.
 */
#include "tool/cache/cache_bytes.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tool {

namespace {

XXH3_state_t* state(void* checksum) {
  return static_cast<XXH3_state_t*>(checksum);
}

}  // namespace

ByteWriter::ByteWriter(const ByteSink* sink) : sink_(sink), checksum_(XXH3_createState()) {
  XXH3_64bits_reset(state(checksum_));
}

ByteWriter::~ByteWriter() {
  XXH3_freeState(state(checksum_));
}

void ByteWriter::finish() {
  flush();
  // The sum goes straight to the sink, so it does not cover itself and equals checksum() of the
  // bytes before it.
  const std::uint64_t sum = XXH3_64bits_digest(state(checksum_));
  (*sink_)(std::string_view(reinterpret_cast<const char*>(&sum), sizeof sum));
}

void ByteWriter::flush() {
  XXH3_64bits_update(state(checksum_), bytes_.data(), bytes_.size());
  (*sink_)(bytes_);
  bytes_.clear();
}

std::uint64_t checksum(std::string_view bytes) {
  return XXH3_64bits(bytes.data(), bytes.size());
}

}  // namespace tool
