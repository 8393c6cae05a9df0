#pragma once

#include "tool/lsp/protocol.h"
#include "tool/lsp/workspace.h"

namespace tool::lsp {

// textDocument/hover on a tag or a declared id: the requirement's id and title, its type,
// its groups and each stage with its evidence count, required stages marked, as Markdown;
// with the requirement model also its statement and rationale, its attributes, and its
// parents and children, each with its state from the tags known (covered, missing or
// obsolete). An undeclared id says so. Null elsewhere.
json hover(const Workspace& workspace, const json& params);

}  // namespace tool::lsp
