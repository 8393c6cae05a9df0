#pragma once

#include "tool/lsp/protocol.h"
#include "tool/lsp/workspace.h"

namespace tool::lsp {

// textDocument/completion in a comment where the text before the cursor starts a tag: after
// "[" the stages, each completed with its "->"; after "[stage->" the declared ids, each with
// its title; in quillmark.toml, in a requirement's `refines`, the declared ids
// (refines_completion). An empty list anywhere else.
json completion(const Workspace& workspace, const json& params);

}  // namespace tool::lsp
