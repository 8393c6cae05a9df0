#include "tool/merge/merge_shards.h"

#include <algorithm>
#include <map>
#include <tuple>

#include <fmt/format.h>

#include "tool/gate/read_report.h"
#include "tool/manifest/errors.h"

namespace tool {

namespace {

using Json = nlohmann::json;

struct ShardReport {
  std::filesystem::path path;
  Json json;
};

std::optional<std::string> optional_text(const Json& value) {
  return value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
}

// The reports in shard order, each shard once. The first report decides how many there are.
std::vector<ShardReport> shards_in_order(const std::vector<std::filesystem::path>& paths) {
  std::map<std::size_t, ShardReport> by_index;
  std::size_t count = 0;
  for (const auto& path : paths) {
    Json json = read_json_report(path, "merge");
    const auto shard = json.find("shard");
    if (shard == json.end()) {
      throw InvalidArgument(fmt::format(
          "merge \"{}\" is the report of a whole run, not of a shard (check --shard I/N --json)",
          path.string()));
    }
    const auto index = shard->at("index").get<std::size_t>();
    const auto of = shard->at("count").get<std::size_t>();
    if (count != 0 && of != count) {
      throw InvalidArgument(fmt::format("merge \"{}\" is shard {}/{}, but \"{}\" is of {} shards",
                                        path.string(), index, of,
                                        by_index.begin()->second.path.string(), count));
    }
    count = of;
    const auto [place, added] = by_index.try_emplace(index, ShardReport{path, std::move(json)});
    if (!added) {
      throw InvalidArgument(fmt::format("shard {}/{} is given twice: \"{}\" and \"{}\"", index,
                                        count, place->second.path.string(), path.string()));
    }
  }
  for (std::size_t index = 1; index <= count; ++index) {
    if (!by_index.contains(index)) {
      throw InvalidArgument(fmt::format(
          "shard {}/{} is missing: merge needs the reports of all {} shards", index, count, count));
    }
  }
  std::vector<ShardReport> shards;
  for (auto& [index, shard] : by_index) {
    shards.push_back(std::move(shard));
  }
  return shards;
}

// The shards must be parts of one run: the same version, requirements and scope.
void check_same_run(const std::vector<ShardReport>& shards, std::string_view version) {
  const Json& first = shards.front().json;
  for (const auto& shard : shards) {
    const Json& json = shard.json;
    if (json.at("version") != version) {
      throw InvalidArgument(fmt::format("merge \"{}\" was written by quillmark {}, this is {}",
                                        shard.path.string(), json.at("version").dump(), version));
    }
    if (json.at("filter") != first.at("filter") ||
        json.at("requirements").size() != first.at("requirements").size()) {
      throw InvalidArgument(fmt::format(
          "merge \"{}\" judged other requirements than \"{}\": the shards must be of one run",
          shard.path.string(), shards.front().path.string()));
    }
  }
}

std::unique_ptr<Manifest> requirements_of(const Json& report) {
  auto manifest = std::make_unique<Manifest>();
  for (const auto& json : report.at("requirements")) {
    Requirement requirement;
    requirement.id = json.at("id").get<std::string>();
    requirement.title = optional_text(json.at("title"));
    requirement.type = optional_text(json.at("type"));
    for (const Stage stage : kStages) {
      if (json.at("stages").at(std::string(stage_name(stage))).at("required").get<bool>()) {
        requirement.required_stages.push_back(stage);
      }
    }
    manifest->requirements.push_back(std::move(requirement));
  }
  for (std::size_t i = 0; i < manifest->requirements.size(); ++i) {
    manifest->requirement_positions.emplace(manifest->requirements[i].id, i);
  }
  return manifest;
}

Scope scope_of(const Json& report) {
  const Json& filter = report.at("filter");
  Scope scope;
  scope.request.groups = filter.at("groups").get<std::vector<std::string>>();
  scope.request.ids = filter.at("ids").get<std::vector<std::string>>();
  scope.request.type = optional_text(filter.at("type"));
  scope.effective_ids = filter.at("effectiveIds").get<std::vector<std::string>>();
  return scope;
}

// Each requirement's evidence, the union of the shards', in path and line order.
void merge_evidence(const std::vector<ShardReport>& shards, Trace& trace) {
  for (std::size_t r = 0; r < trace.requirements.size(); ++r) {
    for (const Stage stage : kStages) {
      auto& coverage = trace.requirements[r].stages[stage_index(stage)];
      for (const auto& shard : shards) {
        const Json& json = shard.json.at("requirements").at(r);
        if (json.at("id") != trace.requirements[r].requirement->id) {
          throw InvalidArgument(fmt::format("merge \"{}\" judged other requirements than \"{}\"",
                                            shard.path.string(), shards.front().path.string()));
        }
        for (const auto& entry :
             json.at("stages").at(std::string(stage_name(stage))).at("evidence")) {
          Evidence evidence;
          evidence.path = entry.at("path").get<std::string>();
          evidence.line = entry.at("line").get<std::size_t>();
          coverage.evidence.push_back(std::move(evidence));
        }
      }
      std::sort(coverage.evidence.begin(), coverage.evidence.end(),
                [](const Evidence& a, const Evidence& b) {
                  return std::tie(a.path, a.line) < std::tie(b.path, b.line);
                });
    }
  }
}

// The findings in the order of an unsharded run: missing stages by requirement and stage,
// found again over the merged evidence; then the findings about files, by path and line. A
// finding that every shard has about the walk (a directory that cannot be read) is kept once.
void merge_findings(const std::vector<ShardReport>& shards, Trace& trace) {
  std::map<std::pair<std::string, Stage>, Finding> missing;
  std::vector<Finding> about_files;
  std::vector<Json> seen;
  for (const auto& shard : shards) {
    for (const auto& json : shard.json.at("findings")) {
      Finding finding = finding_from_json(json);
      if (finding.code == FindingCode::kMissingStage) {
        missing.try_emplace(
            {finding.requirement_id.value_or(""), finding.stage.value_or(Stage::kDoc)},
            std::move(finding));
      } else if (std::find(seen.begin(), seen.end(), json) == seen.end()) {
        seen.push_back(json);
        about_files.push_back(std::move(finding));
      }
    }
  }
  std::stable_sort(about_files.begin(), about_files.end(), [](const Finding& a, const Finding& b) {
    return std::tie(*a.path, a.line) < std::tie(*b.path, b.line);
  });
  for (const auto& requirement : trace.requirements) {
    for (const Stage stage : kStages) {
      const auto& coverage = requirement.stage(stage);
      if (coverage.required && coverage.evidence.empty()) {
        const auto found = missing.find({requirement.requirement->id, stage});
        if (found == missing.end()) {
          throw InvalidArgument(
              "merge: the shards disagree on what is missing: are they of one run?");
        }
        trace.findings.push_back(found->second);
      }
    }
  }
  std::move(about_files.begin(), about_files.end(), std::back_inserter(trace.findings));
}

void merge_skipped(const std::vector<ShardReport>& shards, Trace& trace) {
  for (const auto& shard : shards) {
    for (const auto& json : shard.json.at("skipped")) {
      SkippedPath skipped{json.at("path").get<std::string>(),
                          json.at("kind") == "binary" ? SkippedPath::Kind::kBinary
                                                      : SkippedPath::Kind::kLinkOutside,
                          json.at("reason").get<std::string>()};
      const bool known = std::any_of(
          trace.skipped.begin(), trace.skipped.end(),
          [&](const auto& s) { return s.path == skipped.path && s.kind == skipped.kind; });
      if (!known) {
        trace.skipped.push_back(std::move(skipped));
      }
    }
    trace.files_scanned += shard.json.at("summary").at("filesScanned").get<std::size_t>();
  }
  std::stable_sort(trace.skipped.begin(), trace.skipped.end(),
                   [](const SkippedPath& a, const SkippedPath& b) { return a.path < b.path; });
}

// Each file is in one shard, so the counts of the files not scanned add up to the whole run's.
void merge_not_scanned(const std::vector<ShardReport>& shards, Trace& trace) {
  std::map<std::string, std::size_t> counts;
  for (const auto& shard : shards) {
    for (const auto& json : shard.json.at("summary").at("notScanned")) {
      counts[json.at("ending").get<std::string>()] += json.at("count").get<std::size_t>();
    }
  }
  for (const auto& [ending, count] : counts) {
    trace.not_scanned.push_back({ending, count});
  }
}

}  // namespace

MergedRun merge_shards(const std::vector<std::filesystem::path>& reports,
                       std::string_view version) {
  const auto shards = shards_in_order(reports);
  check_same_run(shards, version);
  MergedRun run;
  try {
    run.manifest = requirements_of(shards.front().json);
    run.scope = scope_of(shards.front().json);
    for (const auto& requirement : run.manifest->requirements) {
      RequirementTrace trace;
      trace.requirement = &requirement;
      for (const Stage stage : requirement.required_stages) {
        trace.stages[stage_index(stage)].required = true;
      }
      run.trace.requirements.push_back(std::move(trace));
    }
    merge_evidence(shards, run.trace);
    merge_findings(shards, run.trace);
    merge_skipped(shards, run.trace);
    merge_not_scanned(shards, run.trace);
  } catch (const nlohmann::json::exception& error) {
    throw InvalidArgument(
        fmt::format("merge: a report is not as check --json writes it: {}", error.what()));
  }
  return run;
}

}  // namespace tool
