#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool/manifest/manifest.h"

namespace tool {

// What the command line asks to judge. All empty: the whole project. Each field has a
// default, so a table of requests names only the fields it sets.
struct ScopeRequest {
  // --group, in the order given.
  std::vector<std::string> groups{};
  // --ids, split at commas, in the order given.
  std::vector<std::string> ids{};
  // --type.
  std::optional<std::string> type{};
  // --where NAME=VALUE, in the order given: each keeps the requirements whose attribute
  // NAME is VALUE.
  std::vector<AttributeValue> where{};
  // --under: keeps this requirement and every requirement under it.
  std::optional<std::string> under{};
  // --depth: adds every requirement under the ones in scope.
  bool depth = false;

  // --depth alone judges the whole project still: everything is in scope already.
  bool is_whole_project() const {
    return groups.empty() && ids.empty() && !type && where.empty() && !under;
  }
};

// The requirements a run judges. Groups and ids form a union: each group's members in the
// group's order, then the listed ids, each once. --type, each --where and --under keep those
// of the union that pass them: alone, all the requirements that pass, in manifest order.
// --depth then adds, in manifest order, each requirement under one in scope that is not in
// it yet.
struct Scope {
  ScopeRequest request;
  // The ids in scope, in the order above.
  std::vector<std::string> effective_ids;
};

// Checks the request against the manifest and computes the scope. Throws InvalidArgument
// for an undeclared group, id, type or attribute, or a value the attribute does not allow,
// naming what is declared.
Scope resolve_scope(const Manifest& manifest, const ScopeRequest& request);

}  // namespace tool
