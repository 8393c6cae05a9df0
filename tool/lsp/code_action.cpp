#include "tool/lsp/code_action.h"

#include <fmt/format.h>

#include "tool/manifest/manifest.h"
#include "tool/trace/suggest.h"

namespace tool::lsp {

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
  for (const Tag& tag : scan->tags) {
    if (tag.line < asked.start.line + 1 || tag.line > asked.end.line + 1 ||
        manifest->find_requirement(tag.id) != nullptr) {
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
