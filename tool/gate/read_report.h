#pragma once

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tool/trace/trace.h"

namespace tool {

// The JSON report of an earlier run in `path`. Throws InvalidArgument, starting with `role`
// ("--baseline", "merge") and the file's name, when it cannot be read, is no JSON, or is the
// document of a run that failed.
nlohmann::json read_json_report(const std::filesystem::path& path, std::string_view role);

// A finding as the JSON report writes it. Throws std::exception when it is not one.
Finding finding_from_json(const nlohmann::json& json);

}  // namespace tool
