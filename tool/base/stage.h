#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tool {

// The kinds of evidence a requirement can need, in report order. A tag names its stage:
// "[impl->REQ-A-001]"; the file's name or place never decides it.
enum class Stage { kDoc, kImpl, kUnit, kInt };

inline constexpr std::array kStages = {Stage::kDoc, Stage::kImpl, Stage::kUnit, Stage::kInt};
inline constexpr std::size_t kStageCount = kStages.size();

// "doc", "impl", "unit" or "int".
std::string_view stage_name(Stage stage);

// Where a tag of the stage belongs, for hints: "a comment of a unit test".
std::string_view stage_evidence_place(Stage stage);

// The stage written as `name`, or nothing for any other text (names are case-sensitive).
std::optional<Stage> parse_stage(std::string_view name);

// "doc, impl, unit, int", for messages.
std::string_view stage_names();

inline std::size_t stage_index(Stage stage) {
  return static_cast<std::size_t>(stage);
}

}  // namespace tool
