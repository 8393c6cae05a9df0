/*
 * Maps report formats to their names and back through one table, so that parsing, printing and the
 * list for messages agree.
 */
#include "tool/report/format.h"

#include "tool/base/name_table.h"

namespace tool {

namespace {

// A new format needs a row here and a larger size in the type.
constexpr NameTable<ReportFormat, 5> kFormatNames = {{
    {ReportFormat::kText, "text"},
    {ReportFormat::kJson, "json"},
    {ReportFormat::kSarif, "sarif"},
    {ReportFormat::kHtml, "html"},
    {ReportFormat::kMarkdown, "markdown"},
}};

}  // namespace

std::string_view format_name(ReportFormat format) {
  return name_in(kFormatNames, format, "text");
}

std::optional<ReportFormat> parse_format(std::string_view name) {
  return value_named(kFormatNames, name);
}

std::string format_names() {
  return names_in(kFormatNames);
}

}  // namespace tool
