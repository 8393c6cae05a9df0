#include "tool/report/format.h"

#include <array>


namespace tool {

namespace {

struct FormatRow {
  ReportFormat format;
  std::string_view name;
};

constexpr std::array<FormatRow, 5> kFormats = {{
    {ReportFormat::kText, "text"},
    {ReportFormat::kJson, "json"},
    {ReportFormat::kSarif, "sarif"},
    {ReportFormat::kHtml, "html"},
    {ReportFormat::kMarkdown, "markdown"},
}};

}  // namespace

std::string_view format_name(ReportFormat format) {
  for (const auto& row : kFormats) {
    if (row.format == format) {
      return row.name;
    }
  }
  return "text";
}

std::optional<ReportFormat> parse_format(std::string_view name) {
  for (const auto& row : kFormats) {
    if (row.name == name) {
      return row.format;
    }
  }
  return std::nullopt;
}

std::string format_names() {
  std::string names;
  for (const auto& row : kFormats) {
    names += names.empty() ? "" : ", ";
    names += row.name;
  }
  return names;
}

}  // namespace tool
