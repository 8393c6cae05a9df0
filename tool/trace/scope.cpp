/*
 * Builds the list of requirement ids to judge in two stages: a union is gathered from the named
 * groups and ids, or from the whole manifest when neither was given, and is then narrowed by type.
 * An unknown name throws, so the caller gets a finished scope or none. The type is checked even
 * when the union is empty.
 */
#include "tool/trace/scope.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

namespace tool {

namespace {

// At most this many names are listed in a message; a manifest may declare hundreds.
constexpr std::size_t kShownNames = 10;

// Eleven names give the first ten and then ", ... (11 in all)".
std::string shown_names(const std::vector<std::string>& names) {
  if (names.empty()) {
    return "none";
  }
  if (names.size() <= kShownNames) {
    return fmt::format("{}", fmt::join(names, ", "));
  }
  return fmt::format("{}, ... ({} in all)",
                     fmt::join(names.begin(), names.begin() + kShownNames, ", "), names.size());
}

void check_type(const Manifest& manifest, const std::string& type) {
  std::vector<std::string> known;
  // A list that is declared but empty still counts as declared, so it rejects any type, even one
  // that a requirement uses.
  if (manifest.types) {
    for (const auto& declared : *manifest.types) {
      known.push_back(declared.name);
    }
  } else {
    // Without [types], the types in use are the ones there are.
    std::set<std::string> used;
    for (const auto& requirement : manifest.requirements) {
      if (requirement.type) {
        used.insert(*requirement.type);
      }
    }
    known.assign(used.begin(), used.end());
  }
  if (std::find(known.begin(), known.end(), type) == known.end()) {
    throw InvalidArgument(
        fmt::format("unknown type \"{}\" (declared types: {})", type, shown_names(known)));
  }
}

}  // namespace

Scope resolve_scope(const Manifest& manifest, const ScopeRequest& request) {
  Scope scope{request, {}};
  std::vector<std::string> chosen;
  // A group may list thousands of ids: look them up instead of searching `chosen`.
  std::unordered_set<std::string_view> seen;
  // The views in `seen` point into the manifest and the request, which outlive this call; views
  // into `chosen` could dangle when it grows.
  const auto choose = [&](const std::string& id) {
    if (seen.insert(id).second) {
      chosen.push_back(id);
    }
  };
  for (const auto& name : request.groups) {
    const Group* group = manifest.find_group(name);
    if (group == nullptr) {
      std::vector<std::string> names;
      for (const auto& declared : manifest.groups) {
        names.push_back(declared.name);
      }
      throw InvalidArgument(
          fmt::format("unknown group \"{}\" (declared groups: {})", name, shown_names(names)));
    }
    std::for_each(group->requirements.begin(), group->requirements.end(), choose);
  }
  for (const auto& id : request.ids) {
    if (manifest.find_requirement(id) == nullptr) {
      std::vector<std::string> ids;
      for (const auto& declared : manifest.requirements) {
        ids.push_back(declared.id);
      }
      throw InvalidArgument(fmt::format("unknown requirement \"{}\" (declared requirements: {})",
                                        id, shown_names(ids)));
    }
    choose(id);
  }
  // The request is tested, not `chosen`: a named group without members gives an empty scope, not
  // the whole project.
  if (request.groups.empty() && request.ids.empty()) {
    for (const auto& requirement : manifest.requirements) {
      chosen.push_back(requirement.id);
    }
  }
  if (request.type) {
    check_type(manifest, *request.type);
    // A requirement without a type compares unequal to the requested one and is dropped. The
    // lookup's result is dereferenced directly, so group members must be declared requirements.
    std::erase_if(chosen, [&](const std::string& id) {
      return manifest.find_requirement(id)->type != request.type;
    });
  }
  scope.effective_ids = std::move(chosen);
  return scope;
}

}  // namespace tool
