#include "tool/trace/scope.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

#include "tool/trace/suggest.h"

namespace tool {

namespace {

// At most this many names are listed in a message; a manifest may declare hundreds.
constexpr std::size_t kShownNames = 10;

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

// "unknown group "x"; did you mean "y"?" when a declared name is near, else the declared
// names to choose from.
std::string unknown_name(std::string_view what, const std::string& name, const std::string& nearest,
                         const std::vector<std::string>& names) {
  if (!nearest.empty()) {
    return fmt::format("unknown {} \"{}\"; did you mean \"{}\"?", what, name, nearest);
  }
  return fmt::format("unknown {} \"{}\" (declared {}s: {})", what, name, what, shown_names(names));
}

void check_type(const Manifest& manifest, const std::string& type) {
  std::vector<std::string> known;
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
    throw InvalidArgument(unknown_name("type", type, nearest_name(type, known), known));
  }
}

}  // namespace

Scope resolve_scope(const Manifest& manifest, const ScopeRequest& request) {
  Scope scope{request, {}};
  std::vector<std::string> chosen;
  // A group may list thousands of ids: look them up instead of searching `chosen`.
  std::unordered_set<std::string_view> seen;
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
      throw InvalidArgument(unknown_name("group", name, nearest_name(name, names), names));
    }
    std::for_each(group->requirements.begin(), group->requirements.end(), choose);
  }
  for (const auto& id : request.ids) {
    if (manifest.find_requirement(id) == nullptr) {
      std::vector<std::string> ids;
      for (const auto& declared : manifest.requirements) {
        ids.push_back(declared.id);
      }
      throw InvalidArgument(
          unknown_name("requirement", id, IdSuggester(manifest).nearest_id(id), ids));
    }
    choose(id);
  }
  if (request.groups.empty() && request.ids.empty()) {
    for (const auto& requirement : manifest.requirements) {
      chosen.push_back(requirement.id);
    }
  }
  if (request.type) {
    check_type(manifest, *request.type);
    std::erase_if(chosen, [&](const std::string& id) {
      return manifest.find_requirement(id)->type != request.type;
    });
  }
  scope.effective_ids = std::move(chosen);
  return scope;
}

}  // namespace tool
