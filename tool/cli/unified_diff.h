#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tool/cli/stamp_edits.h"

namespace tool {

// The unified diff ("--- a/PATH", "+++ b/PATH", hunks with three lines of context) of `edits`
// applied to `before`, built from the edits themselves: each line an edit touches is removed
// and written again as the edits leave it. Lines keep their bytes ("\r" included), so that
// patch(1) applies the diff to the file as it is; "\ No newline at end of file" follows a last
// line without one. Empty without edits.
std::string unified_diff(std::string_view path, std::string_view before,
                         const std::vector<ByteEdit>& edits);

}  // namespace tool
