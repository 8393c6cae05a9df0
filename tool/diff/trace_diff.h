#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tool/diff/suspect_links.h"
#include "tool/diff/word_diff.h"
#include "tool/manifest/manifest.h"
#include "tool/trace/requirement_state.h"
#include "tool/trace/trace.h"

namespace tool {

// One side of a diff: a manifest and the trace of its whole project.
struct DiffSide {
  const Manifest& manifest;
  const Trace& trace;
};

// A requirement that one side declares and the other does not.
struct RequirementEntry {
  std::string id;
  std::optional<std::string> title;
};

// A field of a requirement that differs between the sides; absent where a side sets none.
struct FieldChange {
  // "title", "text", "rationale" or "type"; for an attribute, its name.
  std::string name;
  std::optional<std::string> before;
  std::optional<std::string> after;
};

// What a list of a requirement (its parents, its required stages) gained and lost.
struct ListChange {
  // In the later side's order.
  std::vector<std::string> added;
  // In the earlier side's order.
  std::vector<std::string> removed;

  bool empty() const { return added.empty() && removed.empty(); }
};

// A requirement both sides declare, with what differs.
struct RequirementChange {
  std::string id;
  // Of title, text, rationale and type, in that order, those that differ.
  std::vector<FieldChange> fields;
  // The statement word by word, when both sides have one and they differ.
  std::vector<WordPiece> text_words;
  // The attributes whose values differ: in the later side's order of declaration, then
  // those only the earlier side declares.
  std::vector<FieldChange> attributes;
  ListChange refines;
  ListChange required_stages;
};

// Where a tag is.
struct EvidencePlace {
  // Project-relative with '/'.
  std::string path;
  std::size_t line = 0;

  friend bool operator==(const EvidencePlace&, const EvidencePlace&) = default;
};

// The evidence a requirement's stage gained and lost. Stages are matched by name, since a
// declared stage may have another place in each side's [stages]. A tag that only moved within its
// file (lines added or removed above it) is neither: of the places a file lost and gained, each
// lost one is paired with a gained one in line order, and only those left over are listed.
struct EvidenceChange {
  std::string id;
  std::string stage;
  // The later side's places, by path and line.
  std::vector<EvidencePlace> gained;
  // The earlier side's places, by path and line.
  std::vector<EvidencePlace> lost;
};

// A requirement both sides judge whose state differs: its own (requirement_state()), or, when
// both sides trace the hierarchy, that of it and all under it.
struct StateChange {
  std::string id;
  RequirementState before = RequirementState::kCovered;
  RequirementState after = RequirementState::kCovered;
  // Both only when both sides carry standings.
  std::optional<RequirementState> deep_before;
  std::optional<RequirementState> deep_after;
};

// What changed from one side to the other.
struct TraceDiff {
  // In the later side's manifest order.
  std::vector<RequirementEntry> added;
  // In the earlier side's manifest order.
  std::vector<RequirementEntry> removed;
  // In the later side's manifest order.
  std::vector<RequirementChange> changed;
  // By requirement (the later side's order, then the ids only the earlier side declares, in
  // its order), then by stage.
  std::vector<EvidenceChange> evidence;
  // In the later side's manifest order; an obsolete requirement on either side is judged on
  // neither, so its state does not change (its status does, among the attributes).
  std::vector<StateChange> states;
  // See find_suspect_links.
  std::vector<DiffSuspectLink> suspect;

  bool empty() const {
    return added.empty() && removed.empty() && changed.empty() && evidence.empty() &&
           states.empty() && suspect.empty();
  }
};

// Compares the requirements, evidence and states of two sides of a project.
TraceDiff diff_traces(const DiffSide& before, const DiffSide& after);

}  // namespace tool
