/*
 * Builds the attribute definitions of a ReqIF export: the fixed ones, the manifest's, then the
 * tool's own for state, evidence and fingerprint. The constructor fills the list through add,
 * which also records each position, so that named can find a definition by its long name.
 * Identifiers are made from the project and names, not from positions, so reordering attributes
 * leaves them alone.
 */
#include "tool/export/reqif_definitions.h"

#include <stdexcept>

#include <fmt/format.h>

#include "tool/export/export_fingerprint.h"
#include "tool/export/stable_identifier.h"

namespace tool {

std::string_view reqif_value_kind_suffix(ReqifValueKind kind) {
  switch (kind) {
    case ReqifValueKind::kString:
      return "STRING";
    case ReqifValueKind::kXhtml:
      return "XHTML";
    case ReqifValueKind::kEnumeration:
      return "ENUMERATION";
    case ReqifValueKind::kInteger:
      break;
  }
  return "INTEGER";
}

ReqifDefinitions::ReqifDefinitions(const ExportInput& input) : project_(input.project_name) {
  add("ReqIF.ForeignID", ReqifValueKind::kString);
  add("ReqIF.Name", ReqifValueKind::kString);
  add("ReqIF.Text", ReqifValueKind::kXhtml);
  add("ReqIF.Category", ReqifValueKind::kString);
  add("ReqIF.Description", ReqifValueKind::kString);
  for (const AttributeDefinition& attribute : input.manifest.attributes) {
    if (attribute.values) {
      add(attribute.name, ReqifValueKind::kEnumeration, *attribute.values);
    } else {
      add(attribute.name, ReqifValueKind::kString);
    }
  }
  std::vector<std::string> states;
  for (const RequirementState state : kRequirementStates) {
    states.emplace_back(requirement_state_name(state));
  }
  add("quillmark.state", ReqifValueKind::kEnumeration, states);
  add("quillmark.deepState", ReqifValueKind::kEnumeration, states);
  for (const Stage stage : input.manifest.stages.all()) {
    add(fmt::format("quillmark.evidence.{}", input.manifest.stages.name(stage)),
        ReqifValueKind::kInteger);
  }
  // One requirement with a fingerprint is enough to declare the attribute. With none it is left
  // out, and named would throw for it.
  for (const RequirementTrace& requirement : input.trace.requirements) {
    if (export_fingerprint(input.manifest, *requirement.requirement)) {
      add("quillmark.fingerprint", ReqifValueKind::kString);
      break;
    }
  }
}

// An unknown name is a mistake in the calling code, hence logic_error. The reference points into
// definitions_, which a further add may reallocate.
const ReqifDefinition& ReqifDefinitions::named(std::string_view long_name) const {
  const auto found = positions_.find(long_name);
  if (found == positions_.end()) {
    throw std::logic_error(fmt::format("no exported attribute \"{}\"", long_name));
  }
  return definitions_[found->second];
}

std::string ReqifDefinitions::datatype_of(ReqifValueKind kind) const {
  return stable_identifier("datatype", project_, reqif_value_kind_suffix(kind));
}

void ReqifDefinitions::add(std::string long_name, ReqifValueKind kind,
                           const std::vector<std::string>& values) {
  ReqifDefinition definition;
  definition.identifier = stable_identifier("attribute", project_, long_name);
  definition.kind = kind;
  // An enumeration gets a datatype of its own, since its values belong to one attribute; the other
  // kinds share one per kind, so ReqIF.Name and ReqIF.Category have the same.
  if (kind == ReqifValueKind::kEnumeration) {
    definition.datatype = stable_identifier("enumeration", project_, long_name);
    for (const std::string& value : values) {
      // The NUL keeps name and value apart: "ab" with "c" and "a" with "bc" would otherwise both
      // give "abc".
      definition.values.emplace_back(stable_identifier("value", project_, long_name + '\0' + value),
                                     value);
    }
  } else {
    definition.datatype = datatype_of(kind);
  }
  definition.long_name = std::move(long_name);
  // Taken before the push, the size is the index the new definition gets: 0 for the first.
  positions_[definition.long_name] = definitions_.size();
  definitions_.push_back(std::move(definition));
}

}  // namespace tool
