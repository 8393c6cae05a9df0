#include "tool/scan/shard.h"

#include <charconv>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tool {

bool in_shard(std::string_view path, const Shard& shard) {
  // XXH3's output is fixed since xxHash 0.8.0; a change here would split trees differently
  // from older runs, whose reports could no longer be merged with newer ones.
  const XXH64_hash_t hash = XXH3_64bits(path.data(), path.size());
  return hash % shard.count == shard.index - 1;
}

std::optional<Shard> parse_shard(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) {
    return std::nullopt;
  }
  Shard shard;
  const auto number = [](std::string_view digits, std::size_t& value) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() && !digits.empty();
  };
  if (!number(text.substr(0, slash), shard.index) || !number(text.substr(slash + 1), shard.count) ||
      shard.index < 1 || shard.index > shard.count) {
    return std::nullopt;
  }
  return shard;
}

}  // namespace tool
