#pragma once

#include <filesystem>
#include <ostream>

#include "tool/cli/exit.h"
#include "tool/cli/options.h"
#include "tool/scan/scan.h"

namespace tool {

// Runs one command in `project_root` and writes its report to `out`: Exit::findings when
// `check` or `trace` has a finding in scope, else Exit::ok. Writes nothing before the whole
// report is ready. What the readers of [[sources]] files could not use goes to `warnings`,
// "system.reqif:12: warning: ...", a line each, before the report. Throws ManifestError or
// InvalidArgument, for main to report.
Exit run(const Options& options, const std::filesystem::path& project_root, std::ostream& out,
         std::ostream& warnings);

// How a command scans the project: with the cache in .quillmark/cache unless --cache-dir
// puts it elsewhere or --no-cache turns it off, and with --shard and --max-file-size.
ScanOptions scan_options(const Options& options, const std::filesystem::path& project_root);

// Writes the report of one run that the shards' reports of `merge` add up to, with the
// status that run would have had. Throws InvalidArgument for a missing, doubled or foreign
// shard.
Exit merge(const Options& options, std::ostream& out);

}  // namespace tool
