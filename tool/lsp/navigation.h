#pragma once

#include "tool/lsp/protocol.h"
#include "tool/lsp/workspace.h"

namespace tool::lsp {

// textDocument/definition: from a tag, or an id in the manifest, to the requirement's id line
// in quillmark.toml; null elsewhere.
json definition(const Workspace& workspace, const json& params);

// textDocument/references: every tag in the project naming the id under the cursor, by path
// and line, and the requirement itself when the client asks for the declaration too.
json references(const Workspace& workspace, const json& params);

// workspace/symbol: the requirements whose id or title holds the query, ignoring ASCII case.
json workspace_symbols(const Workspace& workspace, const json& params);

}  // namespace tool::lsp
