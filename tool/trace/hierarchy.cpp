/*
 * Works out how each requirement stands once the requirements that refine it are counted in, and
 * which ones break their type's rules on parents and children. The coverage of the trace is first
 * copied in by position, then carried up from children to parents along children_first(), and
 * levels are carried down the same order backwards. HierarchyRules serves both sides: its missing
 * children become findings and also pull down the standings. The result is kept in the trace,
 * indexed like the manifest's requirements, and standing_of() reads it back by that position.
 */
#include "tool/trace/hierarchy.h"

#include <algorithm>

#include <fmt/format.h>

namespace tool {

namespace {

// The parents of each requirement, by position, from Manifest::children.
std::vector<std::vector<std::size_t>> parents_of(const Manifest& manifest) {
  // Sized by the requirements rather than by `children`, so each position has a list even when the
  // children were never worked out.
  std::vector<std::vector<std::size_t>> parents(manifest.requirements.size());
  for (std::size_t parent = 0; parent < manifest.children.size(); ++parent) {
    for (const std::size_t child : manifest.children[parent]) {
      parents[child].push_back(parent);
    }
  }
  return parents;
}

// Empty for a manifest whose children were never worked out.
const std::vector<std::size_t>& children_at(const Manifest& manifest, std::size_t position) {
  // Static because a reference is returned, which must outlive the call.
  static const std::vector<std::size_t> kNone;
  return position < manifest.children.size() ? manifest.children[position] : kNone;
}

bool is_one_of(const std::optional<std::string>& type, const std::vector<std::string>& types) {
  return type && std::find(types.begin(), types.end(), *type) != types.end();
}

// Null when the manifest has no types, the requirement names none, or the name is not among them;
// the callers then apply no rule to it.
const RequirementType* type_of(const Manifest& manifest, const Requirement& requirement) {
  if (!manifest.types || !requirement.type) {
    return nullptr;
  }
  const auto found =
      std::find_if(manifest.types->begin(), manifest.types->end(),
                   [&](const RequirementType& type) { return type.name == *requirement.type; });
  return found == manifest.types->end() ? nullptr : &*found;
}

Finding finding_at(const Requirement& requirement, FindingCode code, std::string message) {
  return {code,
          requirement.id,
          std::nullopt,
          std::string(requirement.declared_in()),
          requirement.line,
          id_column(requirement),
          std::move(message)};
}

}  // namespace

// If 0 has children 1 and 2, and 1 has child 2, `pending` starts as 2, 1, 0. Placing 2 leaves 1,
// 0, so 1 is placed next and then 0: the order is 2, 1, 0. Requirements on a cycle, and those
// above them, never come down to zero and are left out, so the order can be shorter than the
// manifest.
std::vector<std::size_t> children_first(const Manifest& manifest) {
  const std::size_t count = manifest.requirements.size();
  const auto parents = parents_of(manifest);
  // Kahn's order over the reversed links: a requirement is ready once every child is placed.
  std::vector<std::size_t> pending(count, 0);
  std::vector<std::size_t> ready;
  for (std::size_t position = 0; position < count; ++position) {
    pending[position] = children_at(manifest, position).size();
    if (pending[position] == 0) {
      ready.push_back(position);
    }
  }
  std::vector<std::size_t> order;
  order.reserve(count);
  while (!ready.empty()) {
    const std::size_t position = ready.back();
    ready.pop_back();
    order.push_back(position);
    for (const std::size_t parent : parents[position]) {
      if (--pending[parent] == 0) {
        ready.push_back(parent);
      }
    }
  }
  return order;
}

// Reads trace.findings as well as the traces, so both must be filled in before the call. Without
// the model the standings stay empty, which standing_of() answers with null.
void stand_requirements(const Manifest& manifest, Trace& trace) {
  trace.standings.clear();
  if (!manifest.uses_model) {
    return;
  }
  const std::size_t count = manifest.requirements.size();
  std::vector<Standing> standings(count);
  // Requirements beyond the scope count too, since one in scope may have them as children.
  for (const auto* traces : {&trace.requirements, &trace.beyond_scope}) {
    for (const RequirementTrace& traced : *traces) {
      const auto found = manifest.requirement_positions.find(traced.requirement->id);
      if (found == manifest.requirement_positions.end()) {
        continue;
      }
      Standing& standing = standings[found->second];
      standing.own = requirement_state(traced);
      standing.covered = counts_as_covered(standing.own);
    }
  }
  const std::vector<std::size_t> order = children_first(manifest);
  // A merge rebuilds the manifest from reports, without the types' rules: their findings say
  // which requirements lack a child.
  const HierarchyRules rules(manifest);
  std::vector<bool> lacks_child(count, false);
  for (std::size_t position = 0; position < count; ++position) {
    lacks_child[position] = rules.lacks_child(manifest.requirements[position]);
  }
  for (const Finding& finding : trace.findings) {
    if (finding.code == FindingCode::kMissingChild && finding.requirement_id) {
      if (const auto found = manifest.requirement_positions.find(*finding.requirement_id);
          found != manifest.requirement_positions.end()) {
        lacks_child[found->second] = true;
      }
    }
  }
  const auto obsolete = [&](std::size_t position) {
    return manifest.requirements[position].obsolete();
  };
  // Each child's deep values already hold its own subtree, so looking one level down is enough: an
  // uncovered grandchild makes the child not deep-covered, and the child then does the same to
  // this one.
  for (const std::size_t position : order) {
    Standing& standing = standings[position];
    // Set without looking at the children. As the parent also passes over an obsolete child,
    // nothing below that child reaches the parent through it.
    if (obsolete(position)) {
      standing.deep_covered = false;
      standing.deep_state = RequirementState::kObsolete;
      continue;
    }
    standing.deep_covered = standing.covered;
    standing.deep_state = standing.own;
    for (const std::size_t child : children_at(manifest, position)) {
      if (!obsolete(child)) {
        standing.deep_covered = standing.deep_covered && standings[child].deep_covered;
        standing.deep_state = worse_state(standing.deep_state, standings[child].deep_state);
      }
    }
    // A child that should exist but does not weighs like an uncovered one: a requirement covered
    // by itself still ends up not deep-covered.
    if (lacks_child[position]) {
      standing.deep_covered = false;
      standing.deep_state = worse_state(standing.deep_state, RequirementState::kMissing);
    }
  }
  // Parents come after their children in `order`, so backwards each level is final before
  // it is handed down.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    // The longest way down wins. With 0 at level 0, refined by 1 and 2, and 1 refined by 2,
    // requirement 2 first gets 1 from 0 and then 2 from 1.
    for (const std::size_t child : children_at(manifest, *it)) {
      standings[child].level = std::max(standings[child].level, standings[*it].level + 1);
    }
  }
  trace.standings = std::move(standings);
}

const Standing* standing_of(const Trace& trace, const Manifest& manifest,
                            const Requirement& requirement) {
  if (trace.standings.empty()) {
    return nullptr;
  }
  // Requirements live in Manifest::requirements, so the position is the pointer's offset;
  // the lookup is for a copy made elsewhere.
  const Requirement* first = manifest.requirements.data();
  if (&requirement >= first && &requirement < first + manifest.requirements.size()) {
    // Holds only if the standings were made from this manifest with its requirements in the same
    // order; otherwise the offset picks another requirement's standing.
    return &trace.standings[static_cast<std::size_t>(&requirement - first)];
  }
  const auto found = manifest.requirement_positions.find(requirement.id);
  return found == manifest.requirement_positions.end() ? nullptr : &trace.standings[found->second];
}

HierarchyRules::HierarchyRules(const Manifest& manifest) : manifest_(manifest) {
  for (const Requirement& requirement : manifest.requirements) {
    if (requirement.type) {
      // try_emplace leaves an existing entry alone, so the first requirement of each type in
      // manifest order is the one kept.
      first_of_type_.try_emplace(*requirement.type, requirement.id);
    }
  }
}

std::vector<Finding> HierarchyRules::findings_for(const Requirement& requirement) const {
  std::vector<Finding> findings;
  const RequirementType* type = type_of(manifest_, requirement);
  if (type == nullptr || requirement.obsolete()) {
    return findings;
  }
  const std::string types = fmt::format("{}", fmt::join(type->refines, " or "));
  // One parent of a fitting type is enough, whatever the other links lead to. A link to an unknown
  // id counts as no parent, and `derived` waives this check but not the one for children.
  if (!type->refines.empty() && !requirement.derived &&
      std::none_of(requirement.refines.begin(), requirement.refines.end(),
                   [&](const ParentLink& link) {
                     const Requirement* parent = manifest_.find_requirement(link.id);
                     return parent != nullptr && is_one_of(parent->type, type->refines);
                   })) {
    // The message suggests a real id where there is one: if the type refines A and B, and only B
    // has requirements, the first of those is shown; if neither has, it is "A-...".
    std::string example = type->refines.front() + "-...";
    for (const std::string& name : type->refines) {
      if (const auto found = first_of_type_.find(name); found != first_of_type_.end()) {
        example = found->second;
        break;
      }
    }
    findings.push_back(finding_at(
        requirement, FindingCode::kMissingParent,
        fmt::format("{} refines no {} requirement (add refines = [\"{}\"] or derived = true)",
                    requirement.id, types, example)));
  }
  if (lacks_child(requirement)) {
    const std::string child_types = fmt::format("{}", fmt::join(type->refined_by, " or "));
    findings.push_back(finding_at(
        requirement, FindingCode::kMissingChild,
        fmt::format("{} is refined by no {} requirement (add a {} requirement with refines = "
                    "[\"{}\"])",
                    requirement.id, child_types, child_types, requirement.id)));
  }
  return findings;
}

// Both findings_for() and stand_requirements() ask here, so a reported missing child and a lowered
// standing rest on the same rule.
bool HierarchyRules::lacks_child(const Requirement& requirement) const {
  const RequirementType* type = type_of(manifest_, requirement);
  if (type == nullptr || type->refined_by.empty() || requirement.obsolete()) {
    return false;
  }
  const std::vector<const Requirement*> children = manifest_.children_of(requirement);
  // True for no children at all, and also when the only children of a fitting type are obsolete.
  return std::none_of(children.begin(), children.end(), [&](const Requirement* child) {
    return !child->obsolete() && is_one_of(child->type, type->refined_by);
  });
}

}  // namespace tool
