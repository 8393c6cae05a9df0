#include "tool/gate/baseline.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "tool/gate/read_report.h"
#include "tool/trace/review_links.h"

namespace tool {

namespace {

// What a finding is known by across runs: never its line, which edits above it move.
using FindingKey = std::tuple<FindingCode, std::string, int, std::string>;

FindingKey key_of(const Finding& finding) {
  return {finding.code, finding.requirement_id.value_or(""),
          finding.stage ? static_cast<int>(stage_index(*finding.stage)) : -1,
          message_across_runs(finding)};
}

// Whether a change must touch the finding's file to bring it: a tag's file, a file that
// cannot be read, or for the links between levels the file that declares the requirement,
// or any other file of the model (GateRequest::model_files), which may take a link away.
// A stamp missing or a review not current comes of its own file. Coverage and test verdicts
// are judged over the whole tree: a change anywhere may take evidence away or fail a test
// whose file it left alone; a link turns suspect when its requirement changes, whichever
// file holds the link.
bool comes_of_its_file(FindingCode code) {
  switch (code) {
    case FindingCode::kMalformedTag:
    case FindingCode::kUnknownRequirement:
    case FindingCode::kUnreadablePath:
    case FindingCode::kMissingParent:
    case FindingCode::kMissingChild:
    case FindingCode::kUnstampedLink:
    case FindingCode::kUnreviewed:
      return true;
    case FindingCode::kMissingStage:
    case FindingCode::kFailedEvidence:
    case FindingCode::kUnverifiedStage:
    case FindingCode::kSuspectLink:
      break;
  }
  return false;
}

bool links_between_levels(FindingCode code) {
  return code == FindingCode::kMissingParent || code == FindingCode::kMissingChild;
}

bool outside(const Finding& finding, const GateRequest& request) {
  const auto& changed = *request.changed;
  if (links_between_levels(finding.code) &&
      std::ranges::any_of(request.model_files,
                          [&](const std::string& file) { return changed.contains(file); })) {
    return false;
  }
  return comes_of_its_file(finding.code) && finding.path && !changed.contains(*finding.path);
}

}  // namespace

std::vector<Finding> read_baseline(const std::filesystem::path& path, const StageTable& stages,
                                   std::uint64_t size_limit) {
  const ReportValue report = read_json_report(path, "--baseline", size_limit);
  std::vector<Finding> findings;
  for (const ReportValue& finding : report.at("findings").elements()) {
    findings.push_back(finding_from_json(finding, stages));
  }
  return findings;
}

GateOutcome apply_gate(Trace& trace, const GateRequest& request) {
  GateOutcome outcome;
  auto& findings = trace.findings;
  if (request.changed) {
    outcome.outside_change = static_cast<std::size_t>(
        std::erase_if(findings, [&](const Finding& finding) { return outside(finding, request); }));
  }
  if (!request.baseline) {
    return outcome;
  }
  std::map<FindingKey, std::size_t> unmatched;
  for (const Finding& finding : *request.baseline) {
    if (!request.changed || !outside(finding, request)) {
      ++unmatched[key_of(finding)];
    }
  }
  std::erase_if(findings, [&](const Finding& finding) {
    const auto found = unmatched.find(key_of(finding));
    if (found == unmatched.end() || found->second == 0) {
      return false;
    }
    --found->second;
    ++outcome.known;
    return true;
  });
  for (const Finding& finding : *request.baseline) {
    const auto found = unmatched.find(key_of(finding));
    if (found != unmatched.end() && found->second > 0) {
      --found->second;
      outcome.fixed.push_back(finding);
    }
  }
  return outcome;
}

}  // namespace tool
