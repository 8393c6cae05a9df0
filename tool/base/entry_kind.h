#pragma once

#include <cstdint>
#include <string>

namespace tool {

// What a name in a directory is, as its listing tells it: a link is a link, not what it points
// to. Kept in caches, so the values stay as they are.
enum class EntryKind : std::uint8_t { kFile = 0, kDirectory = 1, kLink = 2, kOther = 3 };

// One name in a directory and what it is.
struct ListedName {
  std::string name;
  EntryKind kind = EntryKind::kOther;

  friend bool operator==(const ListedName&, const ListedName&) = default;
};

}  // namespace tool
