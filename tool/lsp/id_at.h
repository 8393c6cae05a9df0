#pragma once

#include <optional>
#include <string>

#include "tool/lsp/positions.h"
#include "tool/lsp/workspace.h"

namespace tool::lsp {

// A requirement id where the cursor stands, and the text it was read from.
struct IdAtCursor {
  std::string id;
  // The tag, or the id alone in the manifest.
  TextRange range;
};

// The id under `position` in a project file: the id of the tag the cursor is on, or, in the
// manifest, the declared id the cursor is on (its `id` line, a group's list). Nothing
// elsewhere.
std::optional<IdAtCursor> id_at(const Workspace& workspace, const std::string& path,
                                TextPosition position);

}  // namespace tool::lsp
