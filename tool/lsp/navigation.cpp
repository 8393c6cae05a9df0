/*
 * Answers the requests that lead from an id to places in the project. definition and references
 * both start at requirement_at, which finds the id under the cursor and looks it up in the
 * manifest; workspace_symbols searches the manifest by text instead. The handlers keep no state:
 * each reads the workspace as it stands and builds its locations as JSON.
 */
#include "tool/lsp/navigation.h"

#include <algorithm>

#include "tool/lsp/id_at.h"
#include "tool/base/ascii_case.h"
#include "tool/manifest/manifest.h"

namespace tool::lsp {

namespace {

constexpr int kSymbolKindKey = 20;

json location(const std::string& uri, const TextRange& range) {
  return {{"uri", uri}, {"range", to_json(range)}};
}

// The requirement under the cursor of a textDocument request, or null.
const Requirement* requirement_at(const Workspace& workspace, const json& params,
                                  std::optional<IdAtCursor>& at) {
  const std::string path =
      workspace.path_of(params.at("textDocument").at("uri").get<std::string>());
  // Filled even when the result is null, so that references can tell an undeclared id, whose tags
  // it still lists, from a cursor on no id.
  at = id_at(workspace, path, position_from_json(params.at("position")));
  const Manifest* manifest = workspace.index.manifest();
  return at && manifest != nullptr ? manifest->find_requirement(at->id) : nullptr;
}

// An empty part is found at the start of a non-empty text, so an empty query matches every
// requirement whose id is not empty.
bool contains_ignoring_case(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [](char a, char b) { return ascii_lower(a) == ascii_lower(b); }) != text.end();
}

}  // namespace

json definition(const Workspace& workspace, const json& params) {
  std::optional<IdAtCursor> at;
  const Requirement* requirement = requirement_at(workspace, params, at);
  // Covers a cursor on no id, an undeclared id and a project without a manifest alike.
  if (requirement == nullptr) {
    return nullptr;
  }
  return location(workspace.uri_of(requirement->declared_in()),
                  workspace.requirement_range(*requirement));
}

json references(const Workspace& workspace, const json& params) {
  std::optional<IdAtCursor> at;
  const Requirement* requirement = requirement_at(workspace, params, at);
  json locations = json::array();
  if (!at) {
    return locations;
  }
  const bool with_declaration =
      params.contains("context") && params["context"].value("includeDeclaration", false);
  if (requirement != nullptr && with_declaration) {
    locations.push_back(location(workspace.uri_of(requirement->declared_in()),
                                 workspace.requirement_range(*requirement)));
  }
  const IdEvidence* evidence = workspace.index.evidence(at->id);
  if (evidence == nullptr) {
    return locations;
  }
  // A file listed here may also hold tags of other ids, hence the comparison below. Each listed
  // path must be in the index, since the result of file() is dereferenced directly.
  for (std::string_view path : evidence->files) {
    const Source source = workspace.source(path);
    const std::string uri = workspace.uri_of(path);
    for (const Tag& tag : workspace.index.file(path)->tags) {
      if (tag.id == at->id) {
        locations.push_back(location(uri, workspace.tag_range(source, tag.line, tag.column)));
      }
    }
  }
  return locations;
}

json workspace_symbols(const Workspace& workspace, const json& params) {
  json symbols = json::array();
  const Manifest* manifest = workspace.index.manifest();
  if (manifest == nullptr) {
    return symbols;
  }
  const std::string query = params.value("query", "");
  for (const Requirement& requirement : manifest->requirements) {
    const std::string title = requirement.title.value_or("");
    if (!contains_ignoring_case(requirement.id, query) && !contains_ignoring_case(title, query)) {
      continue;
    }
    json symbol = {{"name", requirement.id},
                   {"kind", kSymbolKindKey},
                   {"location", location(workspace.uri_of(requirement.declared_in()),
                                         workspace.requirement_range(requirement))}};
    // The title travels as containerName, which editors show beside the name; without a title the
    // key is left out.
    if (!title.empty()) {
      symbol["containerName"] = title;
    }
    symbols.push_back(std::move(symbol));
  }
  return symbols;
}

}  // namespace tool::lsp
