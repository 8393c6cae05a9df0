#pragma once

#include "tool/lsp/protocol.h"
#include "tool/lsp/workspace.h"

namespace tool::lsp {

// textDocument/codeAction: for each tag in the range that names an undeclared id near a
// declared one, the quick fix that writes the declared id, as the check's did-you-mean says.
json code_actions(const Workspace& workspace, const json& params);

}  // namespace tool::lsp
