/*
 * Finds, parses and lists format names from the single table kExportFormats, so a row there serves
 * all three.
 */
#include "tool/export/export_format.h"

namespace tool {

std::string_view export_format_name(ExportFormat format) {
  return name_in(kExportFormats, format, "reqif");
}

std::optional<ExportFormat> parse_export_format(std::string_view name) {
  return value_named(kExportFormats, name);
}

std::string export_format_names() {
  return names_in(kExportFormats);
}

}  // namespace tool
