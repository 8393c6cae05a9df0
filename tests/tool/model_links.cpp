/*
 * Overlays model data on an already parsed manifest: declarations and child lists are reset, each
 * entry is copied onto its requirement and linked to its parents by position, and type rules go on
 * last.
 */
#include "tests/tool/model_links.h"

#include <algorithm>
#include <stdexcept>

namespace tool_test {

void apply_model(tool::Manifest& manifest, const std::vector<ModelEntry>& entries,
                 const std::vector<TypeRule>& rules) {
  manifest.uses_model = true;
  manifest.attributes = {{"status", "", std::vector<std::string>{"draft", "approved", "obsolete"}}};
  // One empty list per requirement, so a parent's position is a valid index below.
  manifest.children.assign(manifest.requirements.size(), {});
  for (const ModelEntry& entry : entries) {
    tool::Requirement& requirement =
        manifest.requirements.at(manifest.requirement_positions.at(entry.id));
    if (entry.status) {
      requirement.attributes.push_back({"status", *entry.status});
    }
    for (const tool::AttributeValue& attribute : entry.attributes) {
      requirement.attributes.push_back(attribute);
      if (manifest.find_attribute(attribute.name) == nullptr) {
        manifest.attributes.push_back({attribute.name, "", std::nullopt});
      }
    }
    requirement.derived = entry.derived;
    requirement.text = entry.text;
    requirement.rationale = entry.rationale;
    for (const std::string& parent : entry.refines) {
      requirement.refines.push_back({parent, requirement.line, requirement.column});
      // An entry at position 2 that refines the requirement at position 0 adds 2 to children[0].
      manifest.children.at(manifest.requirement_positions.at(parent))
          .push_back(manifest.requirement_positions.at(entry.id));
    }
  }
  // Children arrive in entry order, so positions 3 then 1 become 1, 3.
  for (auto& children : manifest.children) {
    std::sort(children.begin(), children.end());
  }
  for (const TypeRule& rule : rules) {
    auto& types = manifest.types.value();
    const auto found =
        std::find_if(types.begin(), types.end(),
                     [&](const tool::RequirementType& t) { return t.name == rule.type; });
    if (found == types.end()) {
      // Entries and earlier rules are already applied when this throws.
      throw std::invalid_argument("undeclared type " + rule.type);
    }
    // Replaces both lists, so the last rule for a type wins.
    found->refines = rule.refines;
    found->refined_by = rule.refined_by;
  }
}

}  // namespace tool_test
