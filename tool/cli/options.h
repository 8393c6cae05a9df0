#pragma once

#include <optional>
#include <string>

#include "tool/manifest/stage.h"
#include "tool/trace/scope.h"

namespace tool {

enum class Command { kCheck, kTrace, kList };

// One run of the tool, as the command line asks for it.
struct Options {
  // What to do.
  Command command = Command::kCheck;
  // The requirement `trace` follows; empty for the other commands.
  std::string trace_id;
  // --group, --ids and --type: what `check` and `list` judge.
  ScopeRequest scope;
  // --missing: `list` keeps the requirements in scope that lack evidence for this stage.
  std::optional<Stage> missing;
  // --json: one JSON document on standard output instead of the text report.
  bool json = false;
};

}  // namespace tool
