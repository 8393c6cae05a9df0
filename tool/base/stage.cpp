/*
 * Looks up the words for a stage in one table indexed by the enum's value, and turns a name back
 * into its stage by trying each stage in turn.
 */
#include "tool/base/stage.h"

namespace tool {

namespace {

struct StageRow {
  std::string_view name;
  std::string_view evidence_place;
};

// In the order of the enum.
constexpr std::array<StageRow, kStageCount> kStageRows = {{
    {"doc", "a comment of its documentation"},
    {"impl", "a comment of the code that implements it"},
    {"unit", "a comment of a unit test"},
    {"int", "a comment of an integration test"},
}};

}  // namespace

std::string_view stage_name(Stage stage) {
  return kStageRows[stage_index(stage)].name;
}

std::string_view stage_evidence_place(Stage stage) {
  return kStageRows[stage_index(stage)].evidence_place;
}

std::optional<Stage> parse_stage(std::string_view name) {
  for (Stage stage : kStages) {
    if (stage_name(stage) == name) {
      return stage;
    }
  }
  return std::nullopt;
}

// Typed by hand: it has to follow kStageRows when a stage is added or renamed.
std::string_view stage_names() {
  return "doc, impl, unit, int";
}

}  // namespace tool
