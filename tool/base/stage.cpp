/*
 * Holds a project's stages in a table that starts with the four built-ins and grows as stages are
 * declared. A stage's value is its position, so going from stage to definition is plain indexing,
 * and entries are only appended. Searches by name walk the stages in that same order and take the
 * first match. The joined names and the longest length are updated with each addition, so reading
 * them costs no walk.
 */
#include "tool/base/stage.h"

#include <algorithm>
#include <array>

#include "tool/base/ascii_case.h"
#include "tool/base/nearest_name.h"

namespace tool {

namespace {

struct BuiltInRow {
  Stage stage;
  std::string_view name;
  std::string_view evidence_place;
  bool judged_by_results;
};

// In the order of the enum: a row's position is its stage's value.
constexpr std::array<BuiltInRow, StageTable::kBuiltInCount> kBuiltIns = {{
    {Stage::kDoc, "doc", "a comment of its documentation", false},
    {Stage::kImpl, "impl", "a comment of the code that implements it", false},
    {Stage::kUnit, "unit", "a comment of a unit test", true},
    {Stage::kInt, "int", "a comment of an integration test", true},
}};

// Stops the build if a row is moved out of enum order, as indexing by stage would then give
// another stage's definition.
static_assert([] {
  for (std::size_t i = 0; i < kBuiltIns.size(); ++i) {
    if (static_cast<std::size_t>(kBuiltIns[i].stage) != i) {
      return false;
    }
  }
  return true;
}());

}  // namespace

bool is_stage_name(std::string_view name) {
  // The empty test has to come before name[0] is read.
  if (name.empty() || name.size() > kLongestStageName || name[0] < 'a' || name[0] > 'z') {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

StageTable::StageTable() {
  for (const BuiltInRow& row : kBuiltIns) {
    definitions_.push_back(
        {std::string(row.name), "", std::string(row.evidence_place), row.judged_by_results});
    stages_.push_back(row.stage);
    names_ += names_.empty() ? "" : ", ";
    names_ += row.name;
    longest_name_ = std::max(longest_name_, row.name.size());
  }
}

Stage StageTable::declare(std::string name, std::string description, bool judged_by_results) {
  // The size before appending is the new position, so the first declared stage gets 4. Stage holds
  // eight bits: with 256 entries already there, the value would wrap to 0, which is kDoc.
  const auto stage = static_cast<Stage>(definitions_.size());
  names_ += ", ";
  names_ += name;
  longest_name_ = std::max(longest_name_, name.size());
  // Built here because the name is moved away in the next statement.
  std::string place = "a comment of its " + name + " evidence";
  definitions_.push_back(
      {std::move(name), std::move(description), std::move(place), judged_by_results});
  stages_.push_back(stage);
  return stage;
}

std::optional<Stage> StageTable::find(std::string_view name) const {
  for (Stage stage : stages_) {
    if (this->name(stage) == name) {
      return stage;
    }
  }
  return std::nullopt;
}

std::optional<Stage> StageTable::find_ignoring_case(std::string_view word) const {
  for (Stage stage : stages_) {
    if (equal_ignoring_ascii_case(word, name(stage))) {
      return stage;
    }
  }
  return std::nullopt;
}

bool StageTable::starts_a_name(std::string_view piece) const {
  return std::any_of(stages_.begin(), stages_.end(), [&](Stage stage) {
    // A piece longer than the name cannot match, as substr then yields the whole shorter name; an
    // empty piece matches.
    return equal_ignoring_ascii_case(piece, name(stage).substr(0, piece.size()));
  });
}

std::vector<std::string> StageTable::name_list() const {
  std::vector<std::string> names;
  for (const StageDefinition& definition : definitions_) {
    names.push_back(definition.name);
  }
  return names;
}

std::string StageTable::did_you_mean(std::string_view name) const {
  // Among the built-ins, "imp" finds "impl", one edit away.
  const std::string nearest = nearest_name(name, name_list());
  return nearest.empty() ? std::string() : "; did you mean \"" + nearest + "\"?";
}

}  // namespace tool
