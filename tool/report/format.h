#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tool {

// The forms a report is written in.
enum class ReportFormat { kText, kJson, kSarif, kHtml, kMarkdown };

// "text", "json", "sarif", "html" or "markdown".
std::string_view format_name(ReportFormat format);

// The format named `name`, or nothing.
std::optional<ReportFormat> parse_format(std::string_view name);

// "text, json, sarif, html, markdown", for messages.
std::string format_names();

}  // namespace tool
