/*
 * Maps stages to their names and back.
 */
#include "tool/manifest/stage.h"

namespace tool {

namespace {

// Indexed by stage_index, so the order must match it; stage_names() repeats the list by hand.
constexpr std::array<std::string_view, kStageCount> kStageNames = {"doc", "impl", "unit", "int"};

}  // namespace

std::string_view stage_name(Stage stage) {
  return kStageNames[stage_index(stage)];
}

std::optional<Stage> parse_stage(std::string_view name) {
  for (Stage stage : kStages) {
    if (stage_name(stage) == name) {
      return stage;
    }
  }
  return std::nullopt;
}

std::string_view stage_names() {
  return "doc, impl, unit, int";
}

}  // namespace tool
