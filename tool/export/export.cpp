/*
 * Hands an export to the writer of its format. The three LOBSTER kinds share one writer, which is
 * therefore passed the format too; the others need only the input.
 */
#include "tool/export/export.h"

#include "tool/export/write_lobster.h"
#include "tool/export/write_needs_json.h"
#include "tool/export/write_reqif.h"

namespace tool {

void write_export(std::ostream& out, ExportFormat format, const ExportInput& input) {
  switch (format) {
    case ExportFormat::kReqif:
      write_reqif(out, input);
      return;
    case ExportFormat::kNeedsJson:
      write_needs_json(out, input);
      return;
    case ExportFormat::kLobsterReq:
    case ExportFormat::kLobsterImp:
    case ExportFormat::kLobsterAct:
      write_lobster(out, format, input);
      return;
  }
}

}  // namespace tool
