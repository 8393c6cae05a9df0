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

std::string describe(const Manifest& manifest, const Requirement& requirement,
                     const IdEvidence* evidence) {
  // The manifest is the checkout's: its words are text, never links, images or mentions.
  std::string text = fmt::format("**{}**", markdown_text(requirement.id));
  if (requirement.title) {
    text += fmt::format(" {}", markdown_text(*requirement.title));
  }
  text +=
      fmt::format("\n\ntype: {}  \ngroups: {}\n\n| stage | required | evidence |\n|---|---|---|\n",
                  requirement.type ? markdown_code(*requirement.type) : "none",
                  groups_of(manifest, requirement.id));
  for (Stage stage : kStages) {
    const bool required =
        std::find(requirement.required_stages.begin(), requirement.required_stages.end(), stage) !=
        requirement.required_stages.end();
    const std::size_t count = evidence == nullptr ? 0 : evidence->counts[stage_index(stage)];
    text += fmt::format("| {} | {} | {}{} |\n", stage_name(stage), required ? "yes" : "no", count,
                        required && count == 0 ? " (missing)" : "");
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
          ? describe(*manifest, *requirement, workspace.index.evidence(at->id))
          : fmt::format("**{}** is not declared in {}", markdown_text(at->id), kManifestName);
  return {{"contents", {{"kind", "markdown"}, {"value", text}}}, {"range", to_json(at->range)}};
}

}  // namespace tool::lsp
