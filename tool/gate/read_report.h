#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "tool/gate/report_value.h"
#include "tool/scan/project_files.h"
#include "tool/trace/trace.h"

namespace tool {

// The JSON report of an earlier run in `path`, named in messages by `role` ("--baseline",
// "merge") and the file's name. Throws InvalidArgument naming them when the file cannot be
// read (a pipe or a device is not waited on), is larger than `size_limit` bytes, is no JSON
// or nests deeper than kMaxJsonDepth, or is the document of a run that failed.
ReportValue read_json_report(const std::filesystem::path& path, std::string_view role,
                             std::uint64_t size_limit = kDefaultFileSizeLimit);

// A finding as the JSON report writes it, its stage one of `stages`. Throws InvalidArgument
// naming the member that is missing, of another kind or out of range.
Finding finding_from_json(const ReportValue& json, const StageTable& stages);

}  // namespace tool
