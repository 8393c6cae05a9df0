#pragma once

#include <filesystem>
#include <ostream>

#include "tool/cli/exit.h"
#include "tool/cli/options.h"

namespace tool {

// `diff REV [REV2]`: writes what changed in the project at `project_root` from revision REV to
// REV2, or to the work tree without REV2: the requirements added, removed and changed, the
// evidence gained and lost, and the states that changed. The work tree is read as `check`
// reads it, cache and --results included; a revision is written out into a private directory
// and read without a cache, with the results files its own [results] paths find in it, if
// every one finds some. Returns Exit::ok once the diff is written, whatever it holds. Throws
// InvalidArgument for a bad revision and for a revision whose manifest is broken, naming the
// revision; ManifestError, as `check` does, for the work tree's.
Exit run_diff(const Options& options, const std::filesystem::path& project_root, std::ostream& out);

}  // namespace tool
