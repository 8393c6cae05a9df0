#pragma once

#include "tool/lsp/protocol.h"
#include "tool/lsp/workspace.h"

namespace tool::lsp {

// textDocument/codeAction: for each tag in the range that names an undeclared id near a
// declared one, the quick fix that writes the declared id, as the check's did-you-mean says;
// for each tag whose stamp is suspect (or missing where [review] requires one), the fix that
// writes its requirement's current stamp.
json code_actions(const Workspace& workspace, const json& params);

}  // namespace tool::lsp
