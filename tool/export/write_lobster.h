#pragma once

#include <ostream>

#include "tool/export/export_format.h"
#include "tool/export/export_input.h"

namespace tool {

// Writes one of LOBSTER's traces, `format` being one of the three lobster ones:
// - lobster-req (schema lobster-req-trace, version 4): a requirement per item, tagged
//   "req ID" ("req ID@fingerprint" once fingerprints exist), at its id in quillmark.toml,
//   its refs the parents in the file;
// - lobster-imp (lobster-imp-trace, version 3): a line of impl tags per item, tagged
//   "impl PATH:LINE", its refs the requirements the line names;
// - lobster-act (lobster-act-trace, version 3): a line of tags of a stage test results judge
//   (unit, int, a declared one judged_by_results) per item, tagged "STAGE PATH:LINE", with
//   the status of its tests from the results: "ok", "fail", "not run", or null without
//   results.
// Each item's location is the file, line and column of its first tag. In a tag's name '%'
// and '@' are written %25 and %40, so that no path reads as a version.
void write_lobster(std::ostream& out, ExportFormat format, const ExportInput& input);

}  // namespace tool
