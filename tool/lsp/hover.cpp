#include "tool/lsp/hover.h"

#include <algorithm>

#include <fmt/format.h>

#include "tool/lsp/id_at.h"
#include "tool/manifest/fingerprint.h"
#include "tool/manifest/manifest.h"
#include "tool/report/markdown_text.h"

namespace tool::lsp {

namespace {

std::string groups_of(const Manifest& manifest, const std::string& id) {
  std::string names;
  for (const Group& group : manifest.groups) {
    if (std::find(group.requirements.begin(), group.requirements.end(), id) !=
        group.requirements.end()) {
      names += fmt::format("{}{}", names.empty() ? "" : ", ", markdown_code(group.name));
    }
  }
  return names.empty() ? "none" : names;
}

// "fingerprint: `1:...` (stamp `3f2a9c`)": what a tag's or a child's stamp is checked against.
std::string fingerprint_text(const Manifest& manifest, const Requirement& requirement) {
  const ProjectFingerprints fingerprints(manifest);
  const std::size_t position = manifest.requirement_positions.find(requirement.id)->second;
  return fmt::format("\nfingerprint: {} (stamp {})\n",
                     markdown_code(fingerprints.current(position).full()),
                     markdown_code(fingerprints.stamp(position)));
}

// What the project holds for a requirement in one word, from the tags the index counts:
// the editor reads no test results, so a requirement is covered or missing (or obsolete,
// never judged).
std::string_view state_in_index(const Workspace& workspace, const Requirement& requirement) {
  if (requirement.obsolete()) {
    return "obsolete";
  }
  const IdEvidence* evidence = workspace.index.evidence(requirement.id);
  const bool covered = std::all_of(
      requirement.required_stages.begin(), requirement.required_stages.end(),
      [&](Stage stage) { return evidence != nullptr && evidence->counts[stage_index(stage)] > 0; });
  return covered ? "covered" : "missing";
}

// Requirements by id with their states: "`SYS-001` (covered), `SYS-002` (missing)".
std::string related(const Workspace& workspace, const std::vector<const Requirement*>& others) {
  std::string text;
  for (const Requirement* other : others) {
    text += fmt::format("{}{} ({})", text.empty() ? "" : ", ", markdown_code(other->id),
                        state_in_index(workspace, *other));
  }
  return text.empty() ? "none" : text;
}

// Text of several lines as Markdown lines, each ending in a hard break but the last.
std::string lines_of(std::string_view text) {
  std::string lines;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    lines += fmt::format("{}{}", begin == 0 ? "" : "  \n",
                         markdown_text(text.substr(begin, end - begin)));
    begin = end + 1;
  }
  return lines;
}

// With the requirement model: the statement and rationale after the title, and the
// attributes, parents and children after the type and groups.
std::string model_statement(const Requirement& requirement) {
  std::string text;
  if (requirement.text) {
    text += "\n\n" + lines_of(*requirement.text);
  }
  if (requirement.rationale) {
    text += "\n\n*rationale:* " + lines_of(*requirement.rationale);
  }
  return text;
}

std::string model_links(const Workspace& workspace, const Manifest& manifest,
                        const Requirement& requirement) {
  std::string text;
  for (const AttributeValue& attribute : requirement.attributes) {
    text +=
        fmt::format("  \n{}: {}", markdown_code(attribute.name), markdown_text(attribute.value));
  }
  std::vector<const Requirement*> parents;
  for (const ParentLink& parent : requirement.refines) {
    if (const Requirement* declared = manifest.find_requirement(parent.id)) {
      parents.push_back(declared);
    }
  }
  text += fmt::format("  \nrefines: {}{}  \nrefined by: {}", related(workspace, parents),
                      requirement.derived ? " (derived)" : "",
                      related(workspace, manifest.children_of(requirement)));
  return text;
}

std::string describe(const Workspace& workspace, const Manifest& manifest,
                     const Requirement& requirement, const IdEvidence* evidence) {
  // The manifest is the checkout's: its words are text, never links, images or mentions.
  std::string text = fmt::format("**{}**", markdown_text(requirement.id));
  if (requirement.title) {
    text += fmt::format(" {}", markdown_text(*requirement.title));
  }
  const bool model = manifest.uses_model;
  if (model) {
    text += model_statement(requirement);
  }
  text += fmt::format("\n\ntype: {}  \ngroups: {}",
                      requirement.type ? markdown_code(*requirement.type) : "none",
                      groups_of(manifest, requirement.id));
  if (model) {
    text += model_links(workspace, manifest, requirement);
  }
  text += "\n\n| stage | required | evidence |\n|---|---|---|\n";
  for (Stage stage : manifest.stages.all()) {
    const bool required =
        std::find(requirement.required_stages.begin(), requirement.required_stages.end(), stage) !=
        requirement.required_stages.end();
    const std::size_t count = evidence == nullptr ? 0 : evidence->count(stage);
    text += fmt::format("| {} | {} | {}{} |\n", manifest.stages.name(stage),
                        required ? "yes" : "no", count, required && count == 0 ? " (missing)" : "");
  }
  if (manifest.uses_model || manifest.uses_review) {
    text += fingerprint_text(manifest, requirement);
  }
  return text;
}

}  // namespace

json hover(const Workspace& workspace, const json& params) {
  const std::string path =
      workspace.path_of(params.at("textDocument").at("uri").get<std::string>());
  const auto at = id_at(workspace, path, position_from_json(params.at("position")));
  const Manifest* manifest = workspace.index.manifest();
  if (!at || manifest == nullptr) {
    return nullptr;
  }
  const Requirement* requirement = manifest->find_requirement(at->id);
  const std::string text =
      requirement != nullptr
          ? describe(workspace, *manifest, *requirement, workspace.index.evidence(at->id))
          : fmt::format("**{}** is not declared in {}", markdown_text(at->id), kManifestName);
  return {{"contents", {{"kind", "markdown"}, {"value", text}}}, {"range", to_json(at->range)}};
}

}  // namespace tool::lsp
