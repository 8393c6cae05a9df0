/*
 * Loads an earlier run's JSON report and turns its finding objects back into Finding values. The
 * parsed document lives in a shared ReportFile, and the ReportValue handed back points into it;
 * that value and those reached from it check kind and presence as they are read. Codes and stages
 * are matched by name, so the stage table has to be built before findings are read.
 */
#include "tool/gate/read_report.h"

#include <fcntl.h>

#include <memory>

#include <fmt/format.h>

#include "tool/base/json_text.h"
#include "tool/manifest/errors.h"
#include "tool/scan/read_file.h"

namespace tool {

namespace {

FindingCode code_of(const ReportValue& json) {
  for (const FindingCode code : kFindingCodes) {
    if (finding_code_name(code) == json.text()) {
      return code;
    }
  }
  // Reached when no code has this name. A value that is no string was already refused by text() in
  // the loop.
  json.fail(fmt::format("unknown finding code {}", json.json().dump()));
}

Stage stage_of(const ReportValue& json, const StageTable& stages) {
  const auto stage = stages.find(json.text());
  if (!stage) {
    json.fail(fmt::format("unknown stage {} (stages: {})", json.json().dump(), stages.names()));
  }
  return *stage;
}

std::optional<std::string> optional_text(const ReportValue& object, std::string_view key) {
  const auto member = object.find(key);
  return member ? std::optional<std::string>(member->text()) : std::nullopt;
}

std::optional<std::size_t> optional_position(const ReportValue& object, std::string_view key,
                                             std::string_view noun) {
  const auto member = object.find(key);
  // Positions count from 1: a line of 0 is refused, while a missing or null one gives no position.
  return member ? std::optional<std::size_t>(member->whole_number(1, noun)) : std::nullopt;
}

}  // namespace

Finding finding_from_json(const ReportValue& json, const StageTable& stages) {
  // A braced list is evaluated from left to right, so of several faulty members the first in this
  // order is reported. The stage starts empty and is filled in below, as it needs the table.
  Finding finding{code_of(json.at("code")),
                  optional_text(json, "requirementId"),
                  std::nullopt,
                  optional_text(json, "path"),
                  optional_position(json, "line", "a line number"),
                  optional_position(json, "column", "a column number"),
                  json.at("message").text()};
  if (const auto stage = json.find("stage")) {
    finding.stage = stage_of(*stage, stages);
  }
  return finding;
}

ReportValue read_json_report(const std::filesystem::path& path, std::string_view role,
                             std::uint64_t size_limit) {
  auto file = std::make_shared<ReportFile>();
  // Set before the file is opened, because the failures below quote it.
  file->name = fmt::format("{} \"{}\"", role, path.string());
  // Opened as the project's files are: a pipe or a device in the report's place is refused,
  // not waited on, and a report past the size limit is not read at all.
  InputFile input(FileDescriptor(::open(path.c_str(), kInputFlags | O_CLOEXEC)), size_limit);
  std::string text;
  if (!input.read_all(text)) {
    throw InvalidArgument(fmt::format("{}: {}; give a report written by check --json", file->name,
                                      input.error().value_or("cannot be read")));
  }
  try {
    file->json = parse_json_text(text);
  } catch (const JsonTextError& error) {
    throw InvalidArgument(fmt::format("{} is no JSON report: {}", file->name, error.what()));
  }
  if (!file->json.is_object() || file->json.contains("error")) {
    throw InvalidArgument(fmt::format(
        "{} is no report of a run that finished (write it with check --json)", file->name));
  }
  return ReportValue(std::move(file));
}

}  // namespace tool
