#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tool/base/name_table.h"

namespace tool {

// The files `quillmark export` writes for other tools: ReqIF 1.2 for requirements databases,
// a sphinx-needs needs.json, and LOBSTER's three kinds of trace.
enum class ExportFormat { kReqif, kNeedsJson, kLobsterReq, kLobsterImp, kLobsterAct };

// Each format by the name --format gives it, the one place each is spelled.
inline constexpr NameTable<ExportFormat, 5> kExportFormats = {{
    {ExportFormat::kReqif, "reqif"},
    {ExportFormat::kNeedsJson, "needs-json"},
    {ExportFormat::kLobsterReq, "lobster-req"},
    {ExportFormat::kLobsterImp, "lobster-imp"},
    {ExportFormat::kLobsterAct, "lobster-act"},
}};

// "reqif", "needs-json", "lobster-req", "lobster-imp" or "lobster-act".
std::string_view export_format_name(ExportFormat format);

// The format named `name`, or nothing.
std::optional<ExportFormat> parse_export_format(std::string_view name);

// "reqif, needs-json, lobster-req, lobster-imp, lobster-act", for messages.
std::string export_format_names();

}  // namespace tool
