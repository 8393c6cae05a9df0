#include "tool/merge/merge_shards.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "tool/gate/read_report.h"
#include "tool/gate/report_stages.h"
#include "tool/manifest/errors.h"
#include "tool/trace/hierarchy.h"

namespace tool {

namespace {

struct ShardReport {
  std::filesystem::path path;
  ReportValue json;
  // The elements of "requirements", read once: every stage of every requirement is looked
  // up in every shard.
  std::vector<ReportValue> requirements;
};

// The reports in shard order, each shard once. The first report decides how many there are.
std::vector<ShardReport> shards_in_order(const std::vector<std::filesystem::path>& paths,
                                         std::uint64_t size_limit) {
  std::map<std::size_t, ShardReport> by_index;
  std::size_t count = 0;
  for (const auto& path : paths) {
    ReportValue json = read_json_report(path, "merge", size_limit);
    const auto shard = json.find("shard");
    if (!shard) {
      throw InvalidArgument(fmt::format(
          "merge \"{}\" is the report of a whole run, not of a shard (check --shard I/N --json)",
          path.string()));
    }
    const auto of = shard->at("count").whole_number(1, "a shard count");
    const ReportValue index_value = shard->at("index");
    const auto index = index_value.whole_number(1, "a shard number");
    if (index > of) {
      index_value.fail(fmt::format("shard {} of {} shards does not exist", index, of));
    }
    if (count != 0 && of != count) {
      throw InvalidArgument(fmt::format("merge \"{}\" is shard {}/{}, but \"{}\" is of {} shards",
                                        path.string(), index, of,
                                        by_index.begin()->second.path.string(), count));
    }
    count = of;
    auto requirements = json.at("requirements").elements();
    const auto [place, added] =
        by_index.try_emplace(index, ShardReport{path, std::move(json), std::move(requirements)});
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
  const ShardReport& first = shards.front();
  for (const auto& shard : shards) {
    const std::string& written_by = shard.json.at("version").text();
    if (written_by != version) {
      throw InvalidArgument(fmt::format("merge \"{}\" was written by quillmark \"{}\", this is {}",
                                        shard.path.string(), written_by, version));
    }
    const auto stages = shard.json.find("stages");
    const auto first_stages = first.json.find("stages");
    const bool same_stages = stages.has_value() == first_stages.has_value() &&
                             (!stages || stages->json() == first_stages->json());
    if (!same_stages || shard.json.at("filter").json() != first.json.at("filter").json() ||
        shard.requirements.size() != first.requirements.size()) {
      throw InvalidArgument(fmt::format(
          "merge \"{}\" judged other requirements than \"{}\": the shards must be of one run",
          shard.path.string(), first.path.string()));
    }
  }
}

// A report of a manifest that uses the requirement model counts obsolete requirements, even
// when it has none.
bool uses_model(const ReportValue& report) {
  return report.at("summary").at("statusCounts").json().contains("obsolete");
}

// What the requirement model says of a requirement in a report.
void read_model_members(const ReportValue& json, Requirement& requirement) {
  requirement.text = json.at("text").optional_text();
  requirement.rationale = json.at("rationale").optional_text();
  const ReportValue attributes = json.at("attributes");
  if (!attributes.json().is_object()) {
    attributes.fail("is no object of attribute values");
  }
  // The reader keeps an object's members by name, not in the order written: the built-in
  // status comes first, as the manifest declares it, and the others follow by name.
  for (const auto& [name, value] : attributes.json().items()) {
    requirement.attributes.push_back({name, attributes.at(name).text()});
  }
  std::stable_partition(requirement.attributes.begin(), requirement.attributes.end(),
                        [](const AttributeValue& attribute) { return attribute.name == "status"; });
  for (std::string& parent : json.at("refines").texts()) {
    requirement.refines.push_back({std::move(parent), 0, 0});
  }
}

// Manifest::children from each requirement's "refinedBy", which lists them in manifest order.
// Every requirement linked to must be in the report, and the links must form no cycle: only
// then is the standing of each worked out as in one run.
void read_children(const ShardReport& report, Manifest& manifest) {
  manifest.children.assign(manifest.requirements.size(), {});
  for (std::size_t r = 0; r < report.requirements.size(); ++r) {
    const ReportValue refined_by = report.requirements[r].at("refinedBy");
    for (const std::string& child : refined_by.texts()) {
      const auto found = manifest.requirement_positions.find(child);
      if (found == manifest.requirement_positions.end()) {
        refined_by.fail(fmt::format(
            "\"{}\" is refined by \"{}\", which the report leaves out: merge the shards of a "
            "run whose scope holds every requirement under those it judges (add --depth)",
            manifest.requirements[r].id, child));
      }
      manifest.children[r].push_back(found->second);
    }
  }
  if (children_first(manifest).size() != manifest.requirements.size()) {
    throw InvalidArgument(
        fmt::format("merge \"{}\": the requirements refine each other in a "
                    "cycle; give reports written by check --json",
                    report.path.string()));
  }
}

std::unique_ptr<Manifest> requirements_of(const ShardReport& report) {
  auto manifest = std::make_unique<Manifest>();
  manifest->uses_model = uses_model(report.json);
  manifest->stages = stages_of_report(report.json);
  for (const ReportValue& json : report.requirements) {
    Requirement requirement;
    requirement.id = json.at("id").text();
    requirement.title = json.at("title").optional_text();
    requirement.type = json.at("type").optional_text();
    const ReportValue stages = json.at("stages");
    for (const Stage stage : manifest->stages.all()) {
      if (stages.at(manifest->stages.name(stage)).at("required").flag()) {
        requirement.required_stages.push_back(stage);
      }
    }
    if (manifest->uses_model) {
      read_model_members(json, requirement);
    }
    // With [[sources]]: where the requirement is declared, an imported one in its file.
    if (json.json().contains("path")) {
      manifest->places_from_reports = true;
      const std::string path = json.at("path").text();
      requirement.file = path == kManifestName ? std::string() : path;
      requirement.line = json.at("line").whole_number(0, "a line number");
      for (const ReportValue& link : json.at("related").elements()) {
        requirement.related.push_back({link.at("relation").text(), link.at("id").text()});
      }
    }
    manifest->requirements.push_back(std::move(requirement));
  }
  for (std::size_t i = 0; i < manifest->requirements.size(); ++i) {
    manifest->requirement_positions.emplace(manifest->requirements[i].id, i);
  }
  if (manifest->uses_model) {
    read_children(report, *manifest);
  }
  return manifest;
}

Scope scope_of(const ReportValue& report) {
  const ReportValue filter = report.at("filter");
  Scope scope;
  scope.request.groups = filter.at("groups").texts();
  scope.request.ids = filter.at("ids").texts();
  scope.request.type = filter.at("type").optional_text();
  // A shard's report names --where, --under and --depth only when they were given.
  if (const auto where = filter.find("where")) {
    for (const std::string& pair : where->texts()) {
      const auto equals = std::min(pair.find('='), pair.size());
      scope.request.where.push_back(
          {pair.substr(0, equals), pair.substr(std::min(equals + 1, pair.size()))});
    }
  }
  if (const auto under = filter.find("under")) {
    scope.request.under = under->text();
  }
  if (const auto depth = filter.find("depth")) {
    scope.request.depth = depth->flag();
  }
  scope.effective_ids = filter.at("effectiveIds").texts();
  return scope;
}

// Whether a shard's requirement is the first shard's: its id and the stages it requires.
bool same_requirement(const ReportValue& json, const RequirementTrace& first,
                      const StageTable& table) {
  const ReportValue stages = json.at("stages");
  return json.at("id").text() == first.requirement->id &&
         std::all_of(table.all().begin(), table.all().end(), [&](Stage stage) {
           return stages.at(table.name(stage)).at("required").flag() == first.stage(stage).required;
         });
}

// Each requirement's evidence, the union of the shards', in path and line order.
void merge_evidence(const std::vector<ShardReport>& shards, const StageTable& stages,
                    Trace& trace) {
  for (std::size_t r = 0; r < trace.requirements.size(); ++r) {
    for (const auto& shard : shards) {
      if (!same_requirement(shard.requirements[r], trace.requirements[r], stages)) {
        throw InvalidArgument(fmt::format("merge \"{}\" judged other requirements than \"{}\"",
                                          shard.path.string(), shards.front().path.string()));
      }
    }
    for (const Stage stage : stages.all()) {
      auto& coverage = trace.requirements[r].stages[stage_index(stage)];
      for (const auto& shard : shards) {
        const ReportValue stage_json = shard.requirements[r].at("stages").at(stages.name(stage));
        for (const ReportValue& entry : stage_json.at("evidence").elements()) {
          Evidence evidence;
          evidence.path = entry.at("path").text();
          evidence.line = entry.at("line").whole_number(1, "a line number");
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

// The findings about a requirement's links, which the manifest alone decides: every shard
// has the same.
bool about_links(const Finding& finding) {
  return finding.code == FindingCode::kMissingParent || finding.code == FindingCode::kMissingChild;
}

// What merging needs of a finding beyond what makes one: a missing stage's requirement and
// stage, a missing parent's or child's requirement, and the file of any other.
Finding merged_finding(const ReportValue& json, const StageTable& stages) {
  Finding finding = finding_from_json(json, stages);
  if (finding.code == FindingCode::kMissingStage) {
    if (!finding.requirement_id) {
      json.at("requirementId").text();
    }
    if (!finding.stage) {
      json.at("stage").text();
    }
  } else if (about_links(finding)) {
    if (!finding.requirement_id) {
      json.at("requirementId").text();
    }
  } else if (!finding.path) {
    json.at("path").text();
  }
  return finding;
}

// The findings in the order of an unsharded run: missing stages by requirement and stage,
// found again over the merged evidence, each requirement's missing parent and child after
// them; then the findings about files, by path and line. A finding that every shard has
// about the walk (a directory that cannot be read) is kept once.
void merge_findings(const std::vector<ShardReport>& shards, const StageTable& stages,
                    Trace& trace) {
  std::map<std::pair<std::string, Stage>, Finding> missing;
  std::map<std::pair<std::string, FindingCode>, Finding> links;
  std::vector<Finding> about_files;
  // Each finding as its text: a report of many thousand findings is not compared pair by pair.
  std::set<std::string> seen;
  for (const auto& shard : shards) {
    for (const ReportValue& json : shard.json.at("findings").elements()) {
      Finding finding = merged_finding(json, stages);
      if (finding.code == FindingCode::kMissingStage) {
        missing.try_emplace({*finding.requirement_id, *finding.stage}, std::move(finding));
      } else if (about_links(finding)) {
        links.try_emplace({*finding.requirement_id, finding.code}, std::move(finding));
      } else if (seen.insert(
                         json.json().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
                     .second) {
        about_files.push_back(std::move(finding));
      }
    }
  }
  std::stable_sort(about_files.begin(), about_files.end(), [](const Finding& a, const Finding& b) {
    return std::tie(*a.path, a.line) < std::tie(*b.path, b.line);
  });
  for (const auto& requirement : trace.requirements) {
    // No finding is about an obsolete requirement.
    if (requirement.requirement->obsolete()) {
      continue;
    }
    for (const Stage stage : stages.all()) {
      const auto& coverage = requirement.stage(stage);
      if (coverage.required && coverage.evidence.empty()) {
        const auto found = missing.find({requirement.requirement->id, stage});
        if (found == missing.end()) {
          throw InvalidArgument(fmt::format(
              "merge: no shard has evidence of {} for \"{}\", yet none reports it missing: are "
              "\"{}\" and the others of one run?",
              stages.name(stage), requirement.requirement->id, shards.front().path.string()));
        }
        trace.findings.push_back(found->second);
      }
    }
    for (const FindingCode code : {FindingCode::kMissingParent, FindingCode::kMissingChild}) {
      const auto found = links.find({requirement.requirement->id, code});
      if (found != links.end()) {
        trace.findings.push_back(found->second);
      }
    }
  }
  std::move(about_files.begin(), about_files.end(), std::back_inserter(trace.findings));
}

SkippedPath::Kind skipped_kind(const ReportValue& json) {
  const std::string& kind = json.text();
  if (kind != "binary" && kind != "link_outside") {
    json.fail(fmt::format("unknown kind {} (kinds: binary, link_outside)", json.json().dump()));
  }
  return kind == "binary" ? SkippedPath::Kind::kBinary : SkippedPath::Kind::kLinkOutside;
}

void merge_skipped(const std::vector<ShardReport>& shards, Trace& trace) {
  std::set<std::pair<std::string, SkippedPath::Kind>> known;
  for (const auto& shard : shards) {
    for (const ReportValue& json : shard.json.at("skipped").elements()) {
      SkippedPath skipped{json.at("path").text(), skipped_kind(json.at("kind")),
                          json.at("reason").text()};
      if (known.emplace(skipped.path, skipped.kind).second) {
        trace.skipped.push_back(std::move(skipped));
      }
    }
    const ReportValue files = shard.json.at("summary").at("filesScanned");
    const std::size_t scanned = files.whole_number(0, "a count of files");
    if (scanned > std::numeric_limits<std::size_t>::max() - trace.files_scanned) {
      files.fail(fmt::format("{} files and the other shards' {} are more than can be counted",
                             scanned, trace.files_scanned));
    }
    trace.files_scanned += scanned;
  }
  std::stable_sort(trace.skipped.begin(), trace.skipped.end(),
                   [](const SkippedPath& a, const SkippedPath& b) { return a.path < b.path; });
}

// Each file is in one shard, so the counts of the files not scanned add up to the whole run's.
void merge_not_scanned(const std::vector<ShardReport>& shards, Trace& trace) {
  std::map<std::string, std::size_t> counts;
  for (const auto& shard : shards) {
    for (const ReportValue& json : shard.json.at("summary").at("notScanned").elements()) {
      const ReportValue count_value = json.at("count");
      const std::size_t count = count_value.whole_number(1, "a count of files");
      std::size_t& total = counts[json.at("ending").text()];
      if (count > std::numeric_limits<std::size_t>::max() - total) {
        count_value.fail(fmt::format("{} files and the other shards' {} are more than can be "
                                     "counted",
                                     count, total));
      }
      total += count;
    }
  }
  for (const auto& [ending, count] : counts) {
    trace.not_scanned.push_back({ending, count});
  }
}
// The fingerprints and reviews the shards' reports carry. A shard whose files hold no stamp
// may not say what is reviewed while another does: the one that says most speaks for all, as
// the manifest, not the shard's files, decides what it says.
std::optional<TraceReview> review_of(const std::vector<ShardReport>& shards,
                                     const Manifest& manifest) {
  const ShardReport* fullest = nullptr;
  for (const ShardReport& shard : shards) {
    if (shard.requirements.empty() || !shard.requirements.front().find("fingerprint")) {
      continue;
    }
    if (fullest == nullptr || shard.requirements.front().find("reviewed")) {
      fullest = &shard;
    }
  }
  if (fullest == nullptr) {
    return std::nullopt;
  }
  TraceReview review;
  review.in_use = fullest->requirements.front().find("reviewed").has_value();
  review.positions = {manifest.requirement_positions.begin(), manifest.requirement_positions.end()};
  for (const ReportValue& json : fullest->requirements) {
    RequirementReview entry{json.at("fingerprint").text(), json.at("stamp").text(), std::nullopt,
                            false};
    if (review.in_use) {
      const ReportValue reviewed = json.at("reviewed");
      entry.reviewed = reviewed.at("stamp").optional_text();
      entry.reviewed_current = reviewed.at("current").flag();
    }
    review.requirements.push_back(std::move(entry));
  }
  return review;
}

}  // namespace

MergedRun merge_shards(const std::vector<std::filesystem::path>& reports,
                       std::string_view version, std::uint64_t size_limit) {
  const auto shards = shards_in_order(reports, size_limit);
  check_same_run(shards, version);
  MergedRun run;
  run.manifest = requirements_of(shards.front());
  run.scope = scope_of(shards.front().json);
  const StageTable& stages = run.manifest->stages;
  for (const auto& requirement : run.manifest->requirements) {
    RequirementTrace trace{&requirement, std::vector<StageCoverage>(stages.size())};
    for (const Stage stage : requirement.required_stages) {
      trace.stages[stage_index(stage)].required = true;
    }
    run.trace.requirements.push_back(std::move(trace));
  }
  run.trace.review = review_of(shards, *run.manifest);
  merge_evidence(shards, stages, run.trace);
  merge_findings(shards, stages, run.trace);
  stand_requirements(*run.manifest, run.trace);
  // A level counts the parents above, which a scope may leave out of the reports; the
  // manifest alone decides it, so every shard gives the same.
  for (std::size_t r = 0; r < run.trace.standings.size(); ++r) {
    run.trace.standings[r].level =
        shards.front().requirements[r].at("level").whole_number(1, "a level");
  }
  merge_skipped(shards, run.trace);
  merge_not_scanned(shards, run.trace);
  return run;
}

}  // namespace tool
