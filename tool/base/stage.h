#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// A kind of evidence a requirement can need. A tag names its stage: "[impl->REQ-A-001]"; the
// file's name or place never decides it. The four built-ins have fixed values; a stage the
// manifest declares in [stages] is a value past kInt, its position in the project's
// StageTable, and only that table can name it.
enum class Stage : std::uint8_t { kDoc, kImpl, kUnit, kInt };

inline std::size_t stage_index(Stage stage) {
  return static_cast<std::size_t>(stage);
}

// The longest name a declared stage may have.
inline constexpr std::size_t kLongestStageName = 32;

// What a declared stage may be called: lowercase ASCII letters, digits and '_', a letter
// first, at most kLongestStageName: a word the tag lexer reads between "[" and "->", and none
// that a case fold could make two of.
bool is_stage_name(std::string_view name);

// One stage of a project: a built-in or one of [stages].
struct StageDefinition {
  // Lowercase: what a tag and required_stages write.
  std::string name;
  // Empty when [stages] gives none.
  std::string description;
  // Where a tag of the stage belongs, for hints: "a comment of a unit test".
  std::string evidence_place;
  // Test results judge its evidence as they judge unit and int: each piece passed, failed,
  // skipped or not run.
  bool judged_by_results = false;
};

// The project's stages in report order: doc, impl, unit and int at their fixed values, then
// the declared ones in the order [stages] writes them. Default-constructed it holds the four
// built-ins, as a manifest without [stages] does.
class StageTable {
 public:
  // What a Stage can number.
  static constexpr std::size_t kMaxStages = 256;
  static constexpr std::size_t kBuiltInCount = 4;

  StageTable();

  // Appends a declared stage and gives its value. The caller checks the name (the manifest's
  // reader does) and that the table has room (size() < kMaxStages).
  Stage declare(std::string name, std::string description, bool judged_by_results);

  std::size_t size() const { return definitions_.size(); }

  // Any stage past the four built-ins.
  bool has_declared() const { return size() > kBuiltInCount; }

  // Every stage, in report order.
  const std::vector<Stage>& all() const { return stages_; }

  // `stage` must be one of the table's.
  const StageDefinition& definition(Stage stage) const { return definitions_[stage_index(stage)]; }

  std::string_view name(Stage stage) const { return definition(stage).name; }

  std::string_view evidence_place(Stage stage) const { return definition(stage).evidence_place; }

  bool judged_by_results(Stage stage) const { return definition(stage).judged_by_results; }

  // The stage written as `name`, or nothing for any other text (names are case-sensitive).
  std::optional<Stage> find(std::string_view name) const;
  // The stage `word` names in any ASCII case ("impl", "IMPL", "Impl"), or nothing.
  std::optional<Stage> find_ignoring_case(std::string_view word) const;
  // Whether `piece` is the start of a stage name in any ASCII case ("IM" of "impl").
  bool starts_a_name(std::string_view piece) const;

  // "doc, impl, unit, int, review", for messages.
  const std::string& names() const { return names_; }

  // The names in report order, for suggestions.
  std::vector<std::string> name_list() const;
  // "; did you mean "review"?" when a stage's name is near `name`, else "": for the messages
  // about an unknown stage.
  std::string did_you_mean(std::string_view name) const;

  // The length of the longest name: a tag's stage word is never longer.
  std::size_t longest_name() const { return longest_name_; }

 private:
  std::vector<StageDefinition> definitions_;
  std::vector<Stage> stages_;
  std::string names_;
  std::size_t longest_name_ = 0;
};

}  // namespace tool
