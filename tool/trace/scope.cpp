/*
 * Turns a scope request into the list of requirement ids a run is about. resolve_scope collects
 * the ids of the named groups and requirements, or all when none are named, narrows them by type,
 * attribute values and ancestor, and last adds what lies below them if depth is asked for. Names
 * from the request are checked before they are used to look anything up, and an unknown one throws
 * InvalidArgument with a near name or the declared ones. The hierarchy steps work on flags indexed
 * by manifest position.
 */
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
  // With 12 names this lists the first ten and ends in ", ... (12 in all)".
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
  // `what` is also printed with an "s" added, so it has to be a noun with a regular plural, such
  // as "group".
  return fmt::format("unknown {} \"{}\" (declared {}s: {})", what, name, what, shown_names(names));
}

void check_type(const Manifest& manifest, const std::string& type) {
  std::vector<std::string> known;
  // Declared types decide alone when there are any: a declared type that no requirement uses is
  // still accepted.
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

void check_id(const Manifest& manifest, const std::string& id) {
  // The list of ids is built only for the message, so a known id costs just the lookup.
  if (manifest.find_requirement(id) == nullptr) {
    std::vector<std::string> ids;
    for (const auto& declared : manifest.requirements) {
      ids.push_back(declared.id);
    }
    throw InvalidArgument(
        unknown_name("requirement", id, IdSuggester(manifest).nearest_id(id), ids));
  }
}

void check_where(const Manifest& manifest, const AttributeValue& wanted) {
  const AttributeDefinition* definition = manifest.find_attribute(wanted.name);
  if (definition == nullptr) {
    std::vector<std::string> names;
    for (const auto& declared : manifest.attributes) {
      names.push_back(declared.name);
    }
    throw InvalidArgument(
        unknown_name("attribute", wanted.name, nearest_name(wanted.name, names), names));
  }
  const auto& values = definition->values;
  // An attribute defined without a list of values accepts any value here.
  if (values && std::find(values->begin(), values->end(), wanted.value) == values->end()) {
    const std::string nearest = nearest_name(wanted.value, *values);
    throw InvalidArgument(
        nearest.empty()
            ? fmt::format("unknown value \"{}\" of attribute \"{}\" (values: {})", wanted.value,
                          wanted.name, shown_names(*values))
            : fmt::format("unknown value \"{}\" of attribute \"{}\"; did you mean \"{}\"?",
                          wanted.value, wanted.name, nearest));
  }
}

// The id must be declared, as the result of the lookup is not checked. Callers pass ids that
// check_id has accepted or that come from the chosen list.
std::size_t position_of(const Manifest& manifest, const std::string& id) {
  return manifest.requirement_positions.find(id)->second;
}

// Marks, by position, every requirement under one marked already. A work list, not
// recursion: a hierarchy may be 100,000 levels deep.
void mark_under(const Manifest& manifest, std::vector<bool>& marked) {
  std::vector<std::size_t> work;
  for (std::size_t position = 0; position < marked.size(); ++position) {
    if (marked[position]) {
      work.push_back(position);
    }
  }
  while (!work.empty()) {
    const std::size_t position = work.back();
    work.pop_back();
    // A manifest rebuilt from a report has no hierarchy.
    if (position >= manifest.children.size()) {
      continue;
    }
    for (std::size_t child : manifest.children[position]) {
      // Marking before queueing puts each position on the list at most once. A requirement with
      // two marked parents is expanded once, and a cycle comes to an end.
      if (!marked[child]) {
        marked[child] = true;
        work.push_back(child);
      }
    }
  }
}

// --where and --under: keeps of `chosen` those that pass.
void keep_filtered(const Manifest& manifest, const ScopeRequest& request,
                   std::vector<std::string>& chosen) {
  std::for_each(request.where.begin(), request.where.end(),
                [&](const AttributeValue& wanted) { check_where(manifest, wanted); });
  // The filters apply one after another, so a requirement has to pass all of them; one without the
  // attribute is dropped.
  for (const AttributeValue& wanted : request.where) {
    std::erase_if(chosen, [&](const std::string& id) {
      const std::string* value = manifest.find_requirement(id)->attribute(wanted.name);
      return value == nullptr || *value != wanted.value;
    });
  }
  if (request.under) {
    // Has to come before position_of, which expects a declared id.
    check_id(manifest, *request.under);
    std::vector<bool> under(manifest.requirements.size(), false);
    // Marking the requirement itself keeps it in the result along with everything below it.
    under[position_of(manifest, *request.under)] = true;
    mark_under(manifest, under);
    std::erase_if(chosen, [&](const std::string& id) { return !under[position_of(manifest, id)]; });
  }
}

// --depth: appends, in manifest order, each requirement under one of `chosen` not in it.
void add_depth(const Manifest& manifest, std::vector<std::string>& chosen) {
  std::vector<bool> in_scope(manifest.requirements.size(), false);
  for (const std::string& id : chosen) {
    in_scope[position_of(manifest, id)] = true;
  }
  // `under` grows while `in_scope` keeps the original choice; the difference is what gets
  // appended. With A chosen and B refining A, only B is added, after the ids already there.
  std::vector<bool> under = in_scope;
  mark_under(manifest, under);
  for (std::size_t position = 0; position < under.size(); ++position) {
    if (under[position] && !in_scope[position]) {
      chosen.push_back(manifest.requirements[position].id);
    }
  }
}

}  // namespace

Scope resolve_scope(const Manifest& manifest, const ScopeRequest& request) {
  Scope scope{request, {}};
  std::vector<std::string> chosen;
  // A group may list thousands of ids: look them up instead of searching `chosen`.
  std::unordered_set<std::string_view> seen;
  const auto choose = [&](const std::string& id) {
    // The views point at ids in the manifest or the request, which stay put during the call. Views
    // into `chosen` would dangle when it grows. The first mention of an id sets its place in the
    // order.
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
    // Relies on groups listing declared ids: unlike those of the request they are not checked
    // here, and the filters below use the lookup result directly.
    std::for_each(group->requirements.begin(), group->requirements.end(), choose);
  }
  for (const auto& id : request.ids) {
    check_id(manifest, id);
    choose(id);
  }
  // Tests the request and not `chosen`, so naming a group without requirements gives an empty
  // scope instead of the whole manifest.
  if (request.groups.empty() && request.ids.empty()) {
    for (const auto& requirement : manifest.requirements) {
      chosen.push_back(requirement.id);
    }
  }
  if (request.type) {
    check_type(manifest, *request.type);
    std::erase_if(chosen, [&](const std::string& id) {
      // Both sides are optional and the request's is set here, so a requirement without a type is
      // dropped.
      return manifest.find_requirement(id)->type != request.type;
    });
  }
  keep_filtered(manifest, request, chosen);
  // Comes after the filters so that what it adds need not pass them: a scope narrowed to one type
  // still takes in the requirements of other types below it.
  if (request.depth) {
    add_depth(manifest, chosen);
  }
  scope.effective_ids = std::move(chosen);
  return scope;
}

}  // namespace tool
