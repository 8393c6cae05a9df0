/*
 * Settles what client and server agree on when a session starts. agreed_encoding picks from the
 * client's parameters the encoding that capabilities takes to announce, and positions must then be
 * counted in that same encoding. client_root reads the opened directory from the same parameters.
 */
#include "tool/lsp/initialize.h"

#include <algorithm>

#include "tool/lsp/file_uri.h"

namespace tool::lsp {

json capabilities(PositionEncoding encoding) {
  // Kind 2 under "change" is the protocol's incremental sync: edits arrive as ranges to apply to
  // the text held.
  return {
      {"positionEncoding", encoding == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync",
       {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"hoverProvider", true},
      {"completionProvider", {{"triggerCharacters", {"[", ">"}}}},
      {"workspaceSymbolProvider", true},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
  };
}

PositionEncoding agreed_encoding(const json& params) {
  const json* offered = nullptr;
  // Reading a missing key with operator[] on a const json is undefined, so each level is tested
  // with contains first.
  if (params.contains("capabilities") && params["capabilities"].contains("general")) {
    const json& general = params["capabilities"]["general"];
    if (general.contains("positionEncodings") && general["positionEncodings"].is_array()) {
      offered = &general["positionEncodings"];
    }
  }
  if (offered != nullptr &&
      std::find(offered->begin(), offered->end(), "utf-8") != offered->end()) {
    return PositionEncoding::kUtf8;
  }
  return PositionEncoding::kUtf16;
}

std::optional<std::filesystem::path> client_root(const json& params) {
  // A null or empty list falls through to rootUri, but a first folder whose URI path_of_uri
  // refuses gives nothing at once.
  if (params.contains("workspaceFolders") && params["workspaceFolders"].is_array() &&
      !params["workspaceFolders"].empty()) {
    return path_of_uri(params["workspaceFolders"][0].value("uri", ""));
  }
  if (params.contains("rootUri") && params["rootUri"].is_string()) {
    return path_of_uri(params["rootUri"].get<std::string>());
  }
  // This is a plain path, not a URI, so a '%' in it is kept as it is.
  if (params.contains("rootPath") && params["rootPath"].is_string()) {
    return directory_path(params["rootPath"].get<std::string>());
  }
  return std::nullopt;
}

}  // namespace tool::lsp
