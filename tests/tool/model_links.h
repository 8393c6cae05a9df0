#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool/manifest/manifest.h"

namespace tool_test {

// What the requirement model says of one requirement, for a test to set on a parsed
// manifest as the manifest's reader would.
struct ModelEntry {
  std::string id;
  // Its parents, in the order written.
  std::vector<std::string> refines = {};
  // Its value of `status`; none when it sets none.
  std::optional<std::string> status = std::nullopt;
  bool derived = false;
  std::optional<std::string> text = std::nullopt;
  std::optional<std::string> rationale = std::nullopt;
  // Other attributes, in declared order.
  std::vector<tool::AttributeValue> attributes = {};
};

// A type's rules on the levels it links to.
struct TypeRule {
  std::string type;
  std::vector<std::string> refines = {};
  std::vector<std::string> refined_by = {};
};

// Sets `entries` and `rules` on `manifest` (every id and type declared), declares the
// built-in `status` and the other attributes the entries set, fills Manifest::children in
// manifest order and turns Manifest::uses_model on. Each ParentLink points at the line of its
// requirement's id.
void apply_model(tool::Manifest& manifest, const std::vector<ModelEntry>& entries,
                 const std::vector<TypeRule>& rules = {});

}  // namespace tool_test
