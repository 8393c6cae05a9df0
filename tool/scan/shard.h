#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tool {

// One of `count` parts of a project's files (--shard INDEX/COUNT), so that a check can be
// split over several machines and its reports merged.
struct Shard {
  // 1-based.
  std::size_t index = 1;
  std::size_t count = 1;

  friend bool operator==(const Shard&, const Shard&) = default;
};

// Whether the file at `path` (project-relative with '/') belongs to `shard`: by the XXH3
// hash of the path's bytes, the same on every machine and in every version, so that the
// shards of one tree run anywhere cover each file exactly once.
bool in_shard(std::string_view path, const Shard& shard);

// The shard written as "I/N" (1 <= I <= N), or nothing.
std::optional<Shard> parse_shard(std::string_view text);

}  // namespace tool
