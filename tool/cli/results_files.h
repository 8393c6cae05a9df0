#pragma once

#include <optional>

#include "tool/cli/options.h"
#include "tool/manifest/manifest.h"
#include "tool/results/test_run.h"
#include "tool/scan/project_files.h"

namespace tool {

// The test results a run is judged by: the files of --results, else those the manifest's
// [results] paths match; nothing when neither names any. Every file is read and parsed before
// anything is counted, one at a time, none larger than the project's size limit. A file in the
// project is opened as the project's files are, never through a link out of it; a --results
// file outside the project is read where the command line says.
//
// Throws ManifestError at a [results] path that leads out of the project (through a link),
// saying where to but never what is there; InvalidArgument for a pattern that matches no file,
// a file that cannot be read or parsed, and --shard with results.
std::optional<TestRun> read_run_results(const Options& options, const Manifest& manifest,
                                        const ProjectFiles& project);

}  // namespace tool
