/*
 * Compares two sides, each a manifest with its trace, and collects what differs between them.
 * diff_traces walks the later manifest, matching requirements by id, and sends each pair through
 * comparisons of content, evidence and state; a second walk over the earlier manifest picks up the
 * removed ones. Stages are matched by name, because each side has its own stage table. Evidence is
 * first reduced to places found on one side only, then stripped of those that merely moved within
 * a file. Both sides must outlive the call's indexes, which point into them.
 */
#include "tool/diff/trace_diff.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string_view>
#include <tuple>

namespace tool {

namespace {

using TraceIndex = std::map<std::string_view, const RequirementTrace*, std::less<>>;

struct Sides {
  const DiffSide& before;
  const DiffSide& after;
};

// Keys are views of the requirements' ids and values point into `trace`, so the index must not
// outlive either. If an id occurs twice, emplace keeps the first.
TraceIndex index_of(const Trace& trace) {
  TraceIndex index;
  for (const RequirementTrace& requirement : trace.requirements) {
    index.emplace(requirement.requirement->id, &requirement);
  }
  return index;
}

// An absent value differs from an empty one, so going from unset to "" is recorded as a change.
void compare_field(std::string_view name, const std::optional<std::string>& before,
                   const std::optional<std::string>& after, std::vector<FieldChange>& changes) {
  if (before != after) {
    changes.push_back({std::string(name), before, after});
  }
}

std::optional<std::string> attribute_value(const Requirement& requirement, std::string_view name) {
  const std::string* value = requirement.attribute(name);
  return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

// Runs over the later manifest's definitions, then over those only the earlier one declares. An
// attribute whose definition was dropped counts as unset afterwards: "high" before becomes a
// change from "high" to nothing, while one that was unset anyway gives no change.
std::vector<FieldChange> compare_attributes(const DiffSide& before, const Requirement& was,
                                            const DiffSide& after, const Requirement& is) {
  std::vector<FieldChange> changes;
  for (const AttributeDefinition& definition : after.manifest.attributes) {
    compare_field(definition.name, attribute_value(was, definition.name),
                  attribute_value(is, definition.name), changes);
  }
  for (const AttributeDefinition& definition : before.manifest.attributes) {
    if (after.manifest.find_attribute(definition.name) == nullptr) {
      compare_field(definition.name, attribute_value(was, definition.name), std::nullopt, changes);
    }
  }
  return changes;
}

// Compares membership only: [A, B] to [B, C] adds C and removes A, while reordering a list or
// repeating an item it already had is no change.
ListChange compare_lists(const std::vector<std::string>& before,
                         const std::vector<std::string>& after) {
  ListChange change;
  for (const auto& item : after) {
    if (std::find(before.begin(), before.end(), item) == before.end()) {
      change.added.push_back(item);
    }
  }
  for (const auto& item : before) {
    if (std::find(after.begin(), after.end(), item) == after.end()) {
      change.removed.push_back(item);
    }
  }
  return change;
}

std::vector<std::string> parent_ids(const Requirement& requirement) {
  std::vector<std::string> ids;
  for (const ParentLink& parent : requirement.refines) {
    ids.push_back(parent.id);
  }
  return ids;
}

// Names rather than Stage values, since a value has meaning only in its own side's table.
std::vector<std::string> stage_words(const StageTable& stages, const Requirement& requirement) {
  std::vector<std::string> names;
  for (const Stage stage : requirement.required_stages) {
    names.emplace_back(stages.name(stage));
  }
  return names;
}

std::optional<RequirementChange> compare_requirement(const DiffSide& before, const Requirement& was,
                                                     const DiffSide& after, const Requirement& is) {
  RequirementChange change{is.id, {}, {}, {}, {}, {}};
  compare_field("title", was.title, is.title, change.fields);
  compare_field("text", was.text, is.text, change.fields);
  compare_field("rationale", was.rationale, is.rationale, change.fields);
  compare_field("type", was.type, is.type, change.fields);
  // A word diff needs a text on both sides; a text that appears or disappears is shown by its
  // field change alone.
  if (was.text && is.text && *was.text != *is.text) {
    change.text_words = word_diff(*was.text, *is.text);
  }
  change.attributes = compare_attributes(before, was, after, is);
  change.refines = compare_lists(parent_ids(was), parent_ids(is));
  change.required_stages = compare_lists(stage_words(before.manifest.stages, was),
                                         stage_words(after.manifest.stages, is));
  // `text_words` needs no test here: whenever it is computed the texts differ, so `fields` already
  // holds an entry.
  if (change.fields.empty() && change.attributes.empty() && change.refines.empty() &&
      change.required_stages.empty()) {
    return std::nullopt;
  }
  return change;
}

// The evidence of the stage named `name` on one side; none where the side has no such stage.
std::vector<EvidencePlace> places_of(const DiffSide& side, const RequirementTrace* requirement,
                                     std::string_view name) {
  std::vector<EvidencePlace> places;
  const auto stage = side.manifest.stages.find(name);
  // The size test keeps a stage that the manifest knows but this trace has no slot for from
  // reading past the end; it counts as having no evidence.
  if (requirement != nullptr && stage && stage_index(*stage) < requirement->stages.size()) {
    for (const Evidence& evidence : requirement->stage(*stage).evidence) {
      places.push_back({evidence.path, evidence.line});
    }
  }
  return places;
}

// Of the places a file lost and gained, pairs in line order moved; the rest are returned, each
// list still by path and line.
void drop_moved(std::vector<EvidencePlace>& lost, std::vector<EvidencePlace>& gained) {
  // A merge over two lists sorted by path. With a:10 and a:20 lost and a:12 gained, a:10 pairs
  // with a:12 and both vanish, leaving a:20 as lost. Unsorted input would miss pairs.
  std::vector<EvidencePlace> kept_lost;
  std::vector<EvidencePlace> kept_gained;
  auto l = lost.begin();
  auto g = gained.begin();
  while (l != lost.end() || g != gained.end()) {
    if (l != lost.end() && g != gained.end() && l->path == g->path) {
      ++l;
      ++g;
    } else if (g == gained.end() || (l != lost.end() && l->path < g->path)) {
      kept_lost.push_back(*l++);
    } else {
      kept_gained.push_back(*g++);
    }
  }
  lost = std::move(kept_lost);
  gained = std::move(kept_gained);
}

// Places of `a` that `b` does not hold; both by path and line, as a trace lists evidence.
std::vector<EvidencePlace> missing_from(const std::vector<EvidencePlace>& a,
                                        const std::vector<EvidencePlace>& b) {
  // set_difference needs both lists sorted by this same path and line order. It respects repeats:
  // a place held twice in `a` and once in `b` is returned once.
  std::vector<EvidencePlace> result;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result),
                      [](const EvidencePlace& x, const EvidencePlace& y) {
                        return std::tie(x.path, x.line) < std::tie(y.path, y.line);
                      });
  return result;
}

// The later side's stages in its order, then those only the earlier side declares.
std::vector<std::string> stage_names(const DiffSide& before, const DiffSide& after) {
  std::vector<std::string> names = after.manifest.stages.name_list();
  for (const std::string& name : before.manifest.stages.name_list()) {
    if (!after.manifest.stages.find(name)) {
      names.push_back(name);
    }
  }
  return names;
}

void compare_evidence(const std::vector<std::string>& stages, std::string_view id,
                      const Sides& sides, const RequirementTrace* was, const RequirementTrace* is,
                      std::vector<EvidenceChange>& changes) {
  // A null trace has no places, so an added requirement shows all its evidence as gained and a
  // removed one all of it as lost.
  for (const std::string& stage : stages) {
    const auto before = places_of(sides.before, was, stage);
    const auto after = places_of(sides.after, is, stage);
    EvidenceChange change{std::string(id), stage, missing_from(after, before),
                          missing_from(before, after)};
    // Runs after places common to both sides are gone: from a:10, a:20 to a:20, a:30 leaves a:10
    // against a:30, which pair off as a move, so no change is recorded.
    drop_moved(change.lost, change.gained);
    if (!change.gained.empty() || !change.lost.empty()) {
      changes.push_back(std::move(change));
    }
  }
}

// `standings` runs parallel to the manifest's requirements, so the id is turned into a position
// first. Empty when the trace has no standings or none at that position.
std::optional<RequirementState> deep_state(const DiffSide& side, std::string_view id) {
  if (side.trace.standings.empty()) {
    return std::nullopt;
  }
  const auto position = side.manifest.requirement_positions.find(id);
  if (position == side.manifest.requirement_positions.end() ||
      position->second >= side.trace.standings.size()) {
    return std::nullopt;
  }
  return side.trace.standings[position->second].deep_state;
}

std::optional<StateChange> compare_state(const DiffSide& before, const RequirementTrace& was,
                                         const DiffSide& after, const RequirementTrace& is) {
  // A requirement obsolete on either side has no state change to report; becoming obsolete is not
  // one.
  if (was.requirement->obsolete() || is.requirement->obsolete()) {
    return std::nullopt;
  }
  StateChange change{is.requirement->id, requirement_state(was), requirement_state(is),
                     deep_state(before, was.requirement->id),
                     deep_state(after, is.requirement->id)};
  // A deep state known on one side only cannot be compared. Both are cleared, or the test below
  // would take the missing one for a change.
  if (!change.deep_before || !change.deep_after) {
    change.deep_before.reset();
    change.deep_after.reset();
  }
  if (change.before == change.after && change.deep_before == change.deep_after) {
    return std::nullopt;
  }
  return change;
}

}  // namespace

TraceDiff diff_traces(const DiffSide& before, const DiffSide& after) {
  TraceDiff diff;
  const TraceIndex was = index_of(before.trace);
  const TraceIndex is = index_of(after.trace);
  const Sides sides{before, after};
  const std::vector<std::string> stages = stage_names(before, after);
  for (const Requirement& requirement : after.manifest.requirements) {
    const Requirement* earlier = before.manifest.find_requirement(requirement.id);
    const auto traced = is.find(requirement.id);
    const RequirementTrace* now = traced == is.end() ? nullptr : traced->second;
    // A new requirement has nothing to compare fields or state with, so only its title and
    // evidence are recorded.
    if (earlier == nullptr) {
      diff.added.push_back({requirement.id, requirement.title});
      compare_evidence(stages, requirement.id, sides, nullptr, now, diff.evidence);
      continue;
    }
    if (auto change = compare_requirement(before, *earlier, after, requirement)) {
      diff.changed.push_back(std::move(*change));
    }
    const auto old_trace = was.find(requirement.id);
    const RequirementTrace* then = old_trace == was.end() ? nullptr : old_trace->second;
    compare_evidence(stages, requirement.id, sides, then, now, diff.evidence);
    // State is compared only when both traces hold the requirement; evidence above copes with a
    // missing one.
    if (then != nullptr && now != nullptr) {
      if (auto change = compare_state(before, *then, after, *now)) {
        diff.states.push_back(std::move(*change));
      }
    }
  }
  // Removed requirements are handled last, so their evidence entries follow those of the later
  // side's requirements in `diff.evidence`.
  for (const Requirement& requirement : before.manifest.requirements) {
    if (after.manifest.find_requirement(requirement.id) == nullptr) {
      diff.removed.push_back({requirement.id, requirement.title});
      const auto traced = was.find(requirement.id);
      compare_evidence(stages, requirement.id, sides,
                       traced == was.end() ? nullptr : traced->second, nullptr, diff.evidence);
    }
  }
  diff.suspect = find_suspect_links(before, after);
  return diff;
}

}  // namespace tool
