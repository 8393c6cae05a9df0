#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "tool/scan/scan.h"
#include "tool/scan/scan_cache.h"
#include "tool/scan/scan_queue.h"
#include "tool/scan/stable_list.h"
#include "tool/scan/walk.h"

namespace tool {

// The files in path order, each once: the walk's order is not quite the sorted one ("a/b"
// comes before "a.c"), and a file that two roots reach was found twice.
std::vector<std::size_t> path_order(const StableList<FoundFile>& files);

// Hands `cache` each file's new entry, in `order`, and has the cache written.
void save_outcomes(ScanCache& cache, const ScanQueue& queue, const std::vector<std::size_t>& order);

// The scan's result from the outcomes of the queue's files, in `order`, and what the walk
// found besides (`list`: the paths it could not read or left out; `not_scanned`: the files of
// no language by ending). Moves what it keeps out of the queue.
ScanResult assemble_result(ScanQueue& queue, const std::vector<std::size_t>& order, FileList list,
                           std::map<std::string, std::size_t> not_scanned);

}  // namespace tool
