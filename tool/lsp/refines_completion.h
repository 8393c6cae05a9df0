#pragma once

#include "tool/lsp/positions.h"
#include "tool/lsp/protocol.h"
#include "tool/lsp/workspace.h"

namespace tool::lsp {

// Completion in quillmark.toml: where the cursor stands in a string of a requirement's
// `refines` array (under [[requirements]], on one line or over several), the declared ids,
// each with its title, replacing the id part typed so far. An empty list anywhere else, a
// type's `refines` (which names types) among them.
json refines_completion(const Workspace& workspace, TextPosition position);

}  // namespace tool::lsp
