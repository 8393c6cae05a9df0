#include "tool/gate/read_report.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "tool/manifest/errors.h"

namespace tool {

namespace {

constexpr FindingCode kCodes[] = {FindingCode::kMissingStage, FindingCode::kMalformedTag,
                                  FindingCode::kUnknownRequirement, FindingCode::kUnreadablePath};

std::optional<FindingCode> parse_code(std::string_view name) {
  for (const FindingCode code : kCodes) {
    if (finding_code_name(code) == name) {
      return code;
    }
  }
  return std::nullopt;
}

template <class Value>
std::optional<Value> member(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    return std::nullopt;
  }
  return found->get<Value>();
}

}  // namespace

Finding finding_from_json(const nlohmann::json& json) {
  const auto code = parse_code(json.at("code").get<std::string>());
  if (!code) {
    throw std::invalid_argument(fmt::format("unknown finding code {}", json.at("code").dump()));
  }
  Finding finding{*code,
                  member<std::string>(json, "requirementId"),
                  std::nullopt,
                  member<std::string>(json, "path"),
                  member<std::size_t>(json, "line"),
                  member<std::size_t>(json, "column"),
                  json.at("message").get<std::string>()};
  if (const auto stage = member<std::string>(json, "stage")) {
    finding.stage = parse_stage(*stage);
  }
  return finding;
}

nlohmann::json read_json_report(const std::filesystem::path& path, std::string_view role) {
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    // The stream keeps no reason; the open(2) under it left one in errno.
    throw InvalidArgument(fmt::format("{} \"{}\": {}; give a report written by check --json", role,
                                      path.string(),
                                      errno != 0 ? std::strerror(errno) : "cannot open the file"));
  }
  nlohmann::json report;
  try {
    report = nlohmann::json::parse(file);
  } catch (const std::exception& error) {
    throw InvalidArgument(
        fmt::format("{} \"{}\" is no JSON report: {}", role, path.string(), error.what()));
  }
  if (!report.is_object() || report.contains("error")) {
    throw InvalidArgument(
        fmt::format("{} \"{}\" is no report of a run that finished (write it with check --json)",
                    role, path.string()));
  }
  return report;
}

}  // namespace tool
