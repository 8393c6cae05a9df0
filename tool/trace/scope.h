#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool/manifest/manifest.h"

namespace tool {

// What the command line asks to judge. All empty: the whole project.
struct ScopeRequest {
  // --group, in the order given.
  std::vector<std::string> groups;
  // --ids, split at commas, in the order given.
  std::vector<std::string> ids;
  // --type.
  std::optional<std::string> type;

  bool is_whole_project() const { return groups.empty() && ids.empty() && !type; }
};

// The requirements a run judges. Groups and ids form a union: each group's members in the
// group's order, then the listed ids, each once. --type keeps the requirements of that
// type: alone, all of them in manifest order; with groups or ids, those of the union.
struct Scope {
  ScopeRequest request;
  // The ids in scope, in the order above.
  std::vector<std::string> effective_ids;
};

// Checks the request against the manifest and computes the scope. Throws InvalidArgument
// for an undeclared group, id or type, naming what is declared.
Scope resolve_scope(const Manifest& manifest, const ScopeRequest& request);

}  // namespace tool
