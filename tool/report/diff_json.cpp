/*
 * Writes a DiffReport as one JSON document. Small helpers each turn one part of the diff into a
 * Json value, and write_diff_json assembles these in memory and dumps the result to the stream in
 * a single step at the end. The type is ordered_json, so keys appear in the order they are
 * inserted and moving a statement can change the output. Parts without changes are still written,
 * as empty arrays, unlike the HTML page, which drops their sections.
 */
#include <nlohmann/json.hpp>

#include "tool/report/diff_report.h"
#include "tool/report/version.h"

namespace tool {

namespace {

using Json = nlohmann::ordered_json;

// Absent becomes null and an empty string stays an empty string, so a reader can tell them apart.
// Both branches are spelled as Json because the conditional needs one common type.
Json optional_text(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Both forms carry the same three keys, so a reader can look up revision and commit without
// testing for them first; for the work tree they are null.
Json side_json(const DiffSideName& side) {
  if (side.is_work_tree()) {
    return {{"revision", nullptr}, {"commit", nullptr}, {"workTree", true}};
  }
  return {{"revision", side.revision}, {"commit", side.commit}, {"workTree", false}};
}

Json entries_json(const std::vector<RequirementEntry>& entries) {
  // Starting from an explicit array matters for empty input: a default-constructed Json would be
  // written as null instead of an empty array.
  Json list = Json::array();
  for (const RequirementEntry& entry : entries) {
    list.push_back({{"id", entry.id}, {"title", optional_text(entry.title)}});
  }
  return list;
}

Json fields_json(const std::vector<FieldChange>& fields) {
  Json list = Json::array();
  for (const FieldChange& field : fields) {
    list.push_back({{"name", field.name},
                    {"before", optional_text(field.before)},
                    {"after", optional_text(field.after)}});
  }
  return list;
}

Json words_json(const std::vector<WordPiece>& pieces) {
  Json list = Json::array();
  for (const WordPiece& piece : pieces) {
    const char* edit = piece.edit == WordEdit::kSame      ? "same"
                       : piece.edit == WordEdit::kRemoved ? "removed"
                                                          : "added";
    // The doubled braces make an object with a single key, the edit itself: a removed piece "old"
    // becomes an object whose key is removed and whose value is "old". With single braces it would
    // be a two-element array.
    list.push_back({{edit, piece.text}});
  }
  return list;
}

Json list_json(const ListChange& change) {
  return {{"added", change.added}, {"removed", change.removed}};
}

// Every key is present even where nothing changed. Where textWords is filled, it stands beside the
// text entry in fields instead of replacing it, so the full before and after values remain
// available.
Json change_json(const RequirementChange& change) {
  return {{"id", change.id},
          {"fields", fields_json(change.fields)},
          {"textWords", words_json(change.text_words)},
          {"attributes", fields_json(change.attributes)},
          {"refines", list_json(change.refines)},
          {"requiredStages", list_json(change.required_stages)}};
}

Json places_json(const std::vector<EvidencePlace>& places) {
  Json list = Json::array();
  for (const EvidencePlace& place : places) {
    list.push_back({{"path", place.path}, {"line", place.line}});
  }
  return list;
}

Json state_json(const StateChange& state) {
  Json json = {{"id", state.id},
               {"before", requirement_state_name(state.before)},
               {"after", requirement_state_name(state.after)}};
  // The in-depth keys come as a pair or not at all: if either state is absent, both keys are left
  // out rather than set to null.
  if (state.deep_before && state.deep_after) {
    json["deepBefore"] = requirement_state_name(*state.deep_before);
    json["deepAfter"] = requirement_state_name(*state.deep_after);
  }
  return json;
}

// Counts entries, not the details inside them: a requirement with three changed fields adds 1 to
// changed, and an evidence entry with two places gained and one lost adds 1 to evidenceChanges.
Json summary_json(const TraceDiff& diff) {
  return {{"added", diff.added.size()},         {"removed", diff.removed.size()},
          {"changed", diff.changed.size()},     {"evidenceChanges", diff.evidence.size()},
          {"stateChanges", diff.states.size()}, {"suspectLinks", diff.suspect.size()}};
}

}  // namespace

void write_diff_json(std::ostream& out, const DiffReport& report) {
  const TraceDiff& diff = report.diff;
  // These four keys open the document; the later assignments append theirs in statement order,
  // ending with summary and version.
  Json document = {{"from", side_json(report.before)},
                   {"to", side_json(report.after)},
                   {"added", entries_json(diff.added)},
                   {"removed", entries_json(diff.removed)}};
  Json changed = Json::array();
  for (const RequirementChange& change : diff.changed) {
    changed.push_back(change_json(change));
  }
  document["changed"] = std::move(changed);
  Json evidence = Json::array();
  for (const EvidenceChange& change : diff.evidence) {
    evidence.push_back({{"id", change.id},
                        {"stage", change.stage},
                        {"gained", places_json(change.gained)},
                        {"lost", places_json(change.lost)}});
  }
  document["evidence"] = std::move(evidence);
  Json states = Json::array();
  for (const StateChange& state : diff.states) {
    states.push_back(state_json(state));
  }
  document["states"] = std::move(states);
  Json suspect = Json::array();
  for (const DiffSuspectLink& link : diff.suspect) {
    Json entry = {{"id", link.id}, {"stage", link.stage}, {"path", link.path}, {"line", link.line}};
    // Only a refines entry has a child, and then no stage.
    if (!link.child.empty()) {
      // Assigning to the existing key replaces its value in place, so stage keeps its position
      // after id, while child is new and lands after line.
      entry["stage"] = nullptr;
      entry["child"] = link.child;
    }
    suspect.push_back(std::move(entry));
  }
  document["suspect"] = std::move(suspect);
  document["summary"] = summary_json(diff);
  document["version"] = tool_version();
  // Paths and texts come from the revisions and may hold invalid UTF-8: replaced, not fatal.
  out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace tool
