#pragma once

#include <ostream>

#include "tool/export/export_format.h"
#include "tool/export/export_input.h"

namespace tool {

// Writes the requirements of `input` in `format` (write_reqif, write_needs_json,
// write_lobster). The same input gives the same bytes.
void write_export(std::ostream& out, ExportFormat format, const ExportInput& input);

}  // namespace tool
