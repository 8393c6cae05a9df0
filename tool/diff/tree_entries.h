#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// What a tree entry of a revision is, as far as writing it out goes.
enum class TreeEntryKind { kFile, kLink };

// One file or link of a revision's tree.
struct TreeEntry {
  TreeEntryKind kind = TreeEntryKind::kFile;
  // The blob's object name.
  std::string object;
  std::uint64_t size = 0;
  // From the project's directory, '/' between names.
  std::string path;
};

// The files and links under `prefix` ("" for the whole tree, else "dir/sub/") in the output
// of `git ls-tree -r -z -l --full-tree`, in its order; submodules are left out. Throws
// std::runtime_error for output that is not ls-tree's, and for a path with an empty, "." or
// ".." name, which no checkout writes and which would lead the writing out of its directory.
std::vector<TreeEntry> parse_tree_entries(std::string_view listing, std::string_view prefix);

}  // namespace tool
