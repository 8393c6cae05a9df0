/*
 * Feeds a CapturedStream known bytes in chunks of various sizes and checks what reaches its sink.
 * Up to the limit the sink must equal the input; past it, only an equally long head and tail may
 * remain, with the bytes between them counted. The stream is examined only after finish().
 */
#include "support/captured_stream.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace support {
namespace {

// Bytes that differ from one position to the next, so a head or tail taken from
// the wrong place shows.
std::string numbered_bytes(std::size_t count) {
  std::string bytes;
  // Steps of 7 visit all 26 letters before repeating, and i / 26 shifts each block by one:
  // position 0 gives 'a', position 1 'h', position 26 'b'.
  for (std::size_t i = 0; i < count; ++i) {
    bytes += static_cast<char>('a' + (i * 7 + i / 26) % 26);
  }
  return bytes;
}

TEST(CapturedStream, KeepsAllUpToTheLimitAndBothEndsPastIt) {
  struct Row {
    std::size_t limit, total, chunk;
  };
  constexpr std::size_t kEnd = CapturedStream::kKeptEnd;
  constexpr Row kRows[] = {
      {100, 0, 1},           {100, 100, 1},         {100, 100, 100},
      {100, 101, 1},         {100, 101, 101},       {100, 1000, 7},
      {1, 5, 1},             {3 * kEnd, 3 * kEnd, 999},
      {3 * kEnd, 3 * kEnd + 1, 999},                {3 * kEnd, 50 * kEnd, 1},
      {3 * kEnd, 50 * kEnd, 3 * kEnd - 1},          {3 * kEnd, 50 * kEnd, 50 * kEnd},
      {2 * kEnd, 2 * kEnd + 10, kEnd / 2 + 3},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(fmt::format("limit {}, {} bytes in chunks of {}", row.limit, row.total, row.chunk));
    const std::string bytes = numbered_bytes(row.total);
    std::string sink;
    CapturedStream stream(sink, row.limit);
    for (std::size_t at = 0; at < bytes.size(); at += row.chunk) {
      stream.append(bytes.data() + at, std::min(row.chunk, bytes.size() - at));
    }
    stream.finish();

    EXPECT_EQ(stream.total(), row.total);
    if (row.total <= row.limit) {
      EXPECT_FALSE(stream.was_cut());
      EXPECT_EQ(sink, bytes);
      // An empty string may already have some built-in capacity, hence the max() for small limits.
      EXPECT_LE(sink.capacity(), std::max(row.limit, std::string().capacity()));
      continue;
    }
    // With limit 1 this is 0: the sink stays empty and all 5 bytes count as cut.
    const std::size_t end = std::min(kEnd, row.limit / 2);
    EXPECT_TRUE(stream.was_cut());
    EXPECT_EQ(stream.head_size(), end);
    EXPECT_EQ(sink, bytes.substr(0, end) + bytes.substr(row.total - end));
    EXPECT_EQ(stream.cut_bytes(), row.total - 2 * end);
  }
}

}  // namespace
}  // namespace support
