#include "tool/lsp/code_action.h"

#include <fmt/format.h>

#include "tool/manifest/fingerprint.h"
#include "tool/manifest/manifest.h"
#include "tool/trace/review_links.h"
#include "tool/trace/suggest.h"

namespace tool::lsp {

namespace {

// The diagnostics of `params` with `code` on the tag's line, for the fix to name.
json matching_diagnostics(const json& params, std::string_view code, std::size_t line) {
  json matching = json::array();
  if (params.contains("context") && params["context"].contains("diagnostics")) {
    for (const json& diagnostic : params["context"]["diagnostics"]) {
      if (diagnostic.value("code", "") == code && diagnostic.contains("range") &&
          diagnostic["range"]["start"].value("line", std::size_t{0}) == line - 1) {
        matching.push_back(diagnostic);
      }
    }
  }
  return matching;
}

// For a tag with a suspect stamp, or none where [review] requires one: the fix that writes
// the requirement's current stamp, touching only the stamp's characters. Fixing it says the
// evidence was checked against the requirement as it now reads.
std::optional<json> stamp_action(const Workspace& workspace, const Source& source,
                                 const std::string& uri, const Manifest& manifest,
                                 const ProjectFingerprints& fingerprints, const Tag& tag,
                                 const json& params) {
  const auto verdict = tag_stamp_verdict(manifest, fingerprints, tag);
  if (!verdict) {
    return std::nullopt;
  }
  // A tag is ASCII from its "[" on: its "@" (or "]") comes that many units after it.
  TextRange range = workspace.tag_range(source, tag.line, tag.column);
  range.start.character += 1 + manifest.stages.name(tag.stage).size() + 2 + tag.id.size();
  std::string text = "@" + verdict->current;
  if (tag.stamp) {
    range.start.character += 1;
    range.end.character = range.start.character + tag.stamp->size();
    text = verdict->current;
  } else {
    range.end.character = range.start.character;
  }
  json edit;
  edit["changes"][uri] = json::array({json{{"range", to_json(range)}, {"newText", text}}});
  return json{
      {"title", fmt::format("Stamp [{}->{}] with its current version {}",
                            manifest.stages.name(tag.stage), tag.id, verdict->current)},
      {"kind", "quickfix"},
      {"edit", std::move(edit)},
      {"diagnostics", matching_diagnostics(params, finding_code_name(verdict->code), tag.line)}};
}

}  // namespace

json code_actions(const Workspace& workspace, const json& params) {
  json actions = json::array();
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const std::string path = workspace.path_of(uri);
  const TextRange asked = range_from_json(params.at("range"));
  const TagScan* scan = workspace.index.file(path);
  const Manifest* manifest = workspace.index.manifest();
  if (scan == nullptr || manifest == nullptr) {
    return actions;
  }
  const Source source = workspace.source(path);
  IdSuggester suggester(*manifest);
  const ProjectFingerprints fingerprints(*manifest);
  for (const Tag& tag : scan->tags) {
    if (tag.line < asked.start.line + 1 || tag.line > asked.end.line + 1) {
      continue;
    }
    if (manifest->find_requirement(tag.id) != nullptr) {
      if (auto fix = stamp_action(workspace, source, uri, *manifest, fingerprints, tag, params)) {
        actions.push_back(std::move(*fix));
      }
      continue;
    }
    const std::string& nearest = suggester.nearest_id(tag.id);
    if (nearest.empty()) {
      continue;
    }
    // A tag is ASCII from its "[" on, so its id starts that many units after it.
    TextRange id_range = workspace.tag_range(source, tag.line, tag.column);
    id_range.start.character += 1 + manifest->stages.name(tag.stage).size() + 2;
    id_range.end.character = id_range.start.character + tag.id.size();
    json edit;
    edit["changes"][uri] = json::array({json{{"range", to_json(id_range)}, {"newText", nearest}}});
    json fix = {{"title", fmt::format("Change {} to {}", tag.id, nearest)},
                {"kind", "quickfix"},
                {"isPreferred", true},
                {"edit", std::move(edit)}};
    if (params.contains("context") && params["context"].contains("diagnostics")) {
      json matching = json::array();
      for (const json& diagnostic : params["context"]["diagnostics"]) {
        if (diagnostic.value("code", "") == "unknown_requirement" && diagnostic.contains("range") &&
            diagnostic["range"]["start"].value("line", std::size_t{0}) == tag.line - 1) {
          matching.push_back(diagnostic);
        }
      }
      fix["diagnostics"] = std::move(matching);
    }
    actions.push_back(std::move(fix));
  }
  return actions;
}

}  // namespace tool::lsp
