#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "tool/manifest/manifest.h"
#include "tool/scan/project_files.h"
#include "tool/trace/scope.h"
#include "tool/trace/trace.h"

namespace tool {

// The run that the shards of a check add up to: what a report needs to be written as if one
// run had scanned every file.
struct MergedRun {
  // The requirements in scope as the shards' reports give them; a manifest of those alone.
  std::unique_ptr<Manifest> manifest;
  Scope scope;
  Trace trace;
};

// Combines the JSON reports of `check --shard I/N --json`, one per shard. Evidence and the
// findings about files are the union of the shards' (each file is in one shard); coverage,
// missing stages and totals are worked out again over that union, as an unsharded run does.
// Throws InvalidArgument naming the file or the shard when a report cannot be read, is no
// shard's report, belongs to another run (other requirements, scope, shard count or
// version), or when a shard is missing or given twice; and naming the file and the JSON
// pointer of a member that is missing, of another kind or out of range.
// With the requirement model, the standings are worked out again over the merged evidence;
// each requirement's children must be among the reports' requirements (else InvalidArgument
// saying to add --depth), and the attributes other than status come out by name rather than
// in declared order.
// `version` is this tool's: a report of another version may read files otherwise. A report
// larger than `size_limit` bytes is refused unread.
MergedRun merge_shards(const std::vector<std::filesystem::path>& reports, std::string_view version,
                       std::uint64_t size_limit = kDefaultFileSizeLimit);

}  // namespace tool
