#pragma once

#include <filesystem>
#include <vector>

#include "tool/diff/tree_entries.h"

namespace tool {

// Writes `entries` under `directory` from the output of `git cat-file --batch` for their
// objects, in their order, read from the open file `batch` a block at a time: no blob is held
// in memory, however large. Each file is made anew (never through a link or over a file), and
// the links once every file and directory is there, so that no write goes through one.
// Throws std::runtime_error, worded for the user, when a file cannot be written or the
// output is not what git writes for those objects.
void write_blobs(int batch, const std::vector<TreeEntry>& entries,
                 const std::filesystem::path& directory);

}  // namespace tool
