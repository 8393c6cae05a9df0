/*
 * Writes a report, or the error that stopped a run, as a SARIF 2.1.0 document with a single run.
 * For a report, the rules that apply to the project are chosen first, and that one list feeds both
 * the driver description and the rule index of each result, so the two must not diverge. Findings
 * become results with a fingerprint that does not depend on their line, while skipped paths and a
 * cut-off result list become notifications. The error path builds the same document shape with no
 * results and one error notification. Both build the whole JSON value in memory before it is
 * written out.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "tool/report/error_report.h"
#include "tool/report/path_uri.h"
#include "tool/report/report.h"
#include "tool/report/version.h"

namespace tool {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kSchema = "https://json.schemastore.org/sarif-2.1.0.json";
// Given as uriBaseId with each location, so that a reader resolves the URI against its own source
// root rather than as an absolute path.
constexpr std::string_view kSourceRoot = "%SRCROOT%";
// The name of the fingerprint; a new way of computing it needs a new name.
constexpr std::string_view kFingerprintName = "quillmarkFinding/v1";

// Text that describes one finding code to a SARIF reader. The views point at string literals,
// which lets the tables below be constexpr and leaves nothing to own or free.
struct Rule {
  FindingCode code;
  std::string_view name;
  std::string_view short_description;
  std::string_view full_description;
  std::string_view help;
};

// One rule per finding code, in the order of the codes.
constexpr std::array<Rule, 4> kRules = {{
    {FindingCode::kMissingStage, "MissingStage", "A required stage has no evidence.",
     "A requirement in quillmark.toml lists a stage in required_stages, and no tag of that "
     "stage names it in any comment of the project.",
     "Add a tag such as [impl->REQ-A-001] in a comment where the stage is done (docs, code, "
     "unit or integration tests), or drop the stage from required_stages."},
    {FindingCode::kMalformedTag, "MalformedTag",
     "Text in a comment looks like a tag but is not one.",
     "A comment holds \"[\" and a stage word before an arrow, but the text is no well-formed "
     "[stage->ID] tag, so it counts as evidence of nothing.",
     "Write tags as [stage->ID], without blanks, with a lowercase stage (doc, impl, unit, int) "
     "and the arrow \"->\"."},
    {FindingCode::kUnknownRequirement, "UnknownRequirement",
     "A tag names an undeclared requirement.",
     "A well-formed tag names a requirement id that quillmark.toml does not declare, so it "
     "counts for nothing.",
     "Correct the id in the tag, or declare the requirement in quillmark.toml."},
    {FindingCode::kUnreadablePath, "UnreadablePath", "A file or directory could not be read.",
     "A path under the scan roots could not be read, so any tags it holds are not counted.",
     "Make the path readable, fix the link, or exclude the path in [scan] exclude."},
}};

// The rules of the codes that only test results give; listed only when results were given,
// so that a report without them stays as it always was.
constexpr std::array<Rule, 2> kResultRules = {{
    {FindingCode::kFailedEvidence, "FailedEvidence", "A failing test carries a tag.",
     "A unit or int tag lies in a test case that failed (or errored) in the test results, so "
     "the requirement it names is not verified.",
     "Fix the code or the test until the test passes, or move the tag to a test that verifies "
     "the requirement."},
    {FindingCode::kUnverifiedStage, "UnverifiedStage",
     "A required unit or int stage has no passing test.",
     "The stage has evidence, but none of it lies in a test case that passed in the test "
     "results: the tests were skipped, or did not run, or the tags lie outside any test case.",
     "Run the tests that carry the tags and pass their results, or tag a test that runs."},
}};

// The rules of the codes that stamps and [review] give; listed only when the project uses
// them, for the same reason.
constexpr std::array<Rule, 3> kReviewRules = {{
    {FindingCode::kSuspectLink, "SuspectLink",
     "A link was checked against another version of its requirement.",
     "A tag or a refines entry carries a stamp that is not the current fingerprint of the "
     "requirement it names: the requirement changed since the evidence or the child "
     "requirement was checked against it.",
     "Check the code, test or child requirement against the requirement as it now reads, then "
     "run quillmark review with the requirement's id to write its current stamp."},
    {FindingCode::kUnstampedLink, "UnstampedLink", "A link carries no stamp.",
     "[review] stamps = \"required\": every tag and refines entry says which version of its "
     "requirement it was checked against, and this one does not.",
     "Check the link against the requirement, then run quillmark review with the requirement's "
     "id (or quillmark review --init once for the whole project)."},
    {FindingCode::kUnreviewed, "Unreviewed",
     "A requirement is not reviewed at its current version.",
     "[review] requirements = \"required\": the requirement's reviewed stamp is missing or is "
     "not its current fingerprint, so its statement as it now reads was not reviewed.",
     "Review the requirement's statement, then run quillmark review with its id."},
}};

// The rules of the links between levels that [types] asks for; listed only for a manifest
// that uses the requirement model.
constexpr std::array<Rule, 2> kHierarchyRules = {{
    {FindingCode::kMissingParent, "MissingParent",
     "A requirement refines no requirement of the level above.",
     "The requirement's type lists types in its refines rule, and the requirement refines no "
     "requirement of any of them, nor is it marked derived.",
     "Name a parent of a listed type in the requirement's refines, such as refines = "
     "[\"SYS-001\"], or mark it derived = true if it has no parent on purpose."},
    {FindingCode::kMissingChild, "MissingChild",
     "A requirement is refined by no requirement of the level below.",
     "The requirement's type lists types in its refined_by rule, and no requirement of any of "
     "them that is not obsolete refines it.",
     "Add a requirement of a listed type whose refines names this one, or name this one in the "
     "refines of an existing requirement."},
}};

// The rules a run lists, in the order of their codes: a result's ruleIndex is its rule's
// place here.
std::vector<const Rule*> listed_rules(bool with_results, bool with_model, bool with_review) {
  // The pointers refer to the constexpr tables above, which last for the whole program, so the
  // vector may be copied or returned freely. Positions shift with the flags: MissingParent is at
  // index 6 with results and the model, but at 4 with the model alone.
  std::vector<const Rule*> rules;
  for (const Rule& rule : kRules) {
    rules.push_back(&rule);
  }
  for (const Rule& rule : kResultRules) {
    if (with_results) {
      rules.push_back(&rule);
    }
  }
  for (const Rule& rule : kHierarchyRules) {
    if (with_model) {
      rules.push_back(&rule);
    }
  }
  for (const Rule& rule : kReviewRules) {
    if (with_review) {
      rules.push_back(&rule);
    }
  }
  return rules;
}

// Finds the position by a linear search. A code whose rule is not listed gives rules.size(), one
// past the last rule, so the flags passed to listed_rules have to cover the codes that the
// findings can hold.
std::size_t rule_index(FindingCode code, const std::vector<const Rule*>& rules) {
  const auto found = std::find_if(rules.begin(), rules.end(),
                                  [&](const Rule* rule) { return rule->code == code; });
  return static_cast<std::size_t>(found - rules.begin());
}

// SARIF message text treats "[...](...)" as a link and "\" as an escape: both are escaped.
std::string message_text(std::string_view text) {
  // Turns "[unit->A-1]" into "\[unit->A-1\]". Apply it once per text: a second pass would escape
  // the backslashes that the first one added.
  std::string escaped;
  for (const char c : text) {
    if (c == '[' || c == ']' || c == '\\') {
      escaped += '\\';
    }
    escaped += c;
  }
  return escaped;
}

// A sentence: capitalised and ended with a period.
std::string sentence(std::string_view text) {
  // "no such file" becomes "No such file.", text that already ends in a period gets no second one,
  // and empty text becomes a lone period.
  std::string result(text);
  if (!result.empty()) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes of non-ASCII text have where char is signed.
    result.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(result.front())));
  }
  if (!result.ends_with('.')) {
    result += '.';
  }
  return result;
}

// The id comes from finding_code_name, as does ruleId in result_json, so results and rules match
// by name as well as by index. The doubled braces matter: {{"text", x}} builds an object with one
// member, while {"text", x} would build an array of two strings.
Json rule_json(const Rule& rule) {
  return {{"id", finding_code_name(rule.code)},
          {"name", rule.name},
          {"shortDescription", {{"text", rule.short_description}}},
          {"fullDescription", {{"text", rule.full_description}}},
          {"help", {{"text", rule.help}}},
          {"defaultConfiguration", {{"level", "error"}}}};
}

// Keeps the order of the list it is given, since ruleIndex counts positions in this array. A
// report must pass the same list here and to result_json.
Json driver_json(const std::vector<const Rule*>& listed) {
  Json rules = Json::array();
  for (const Rule* rule : listed) {
    rules.push_back(rule_json(*rule));
  }
  return {{"name", "quillmark"},
          {"version", tool_version()},
          {"semanticVersion", tool_version()},
          {"rules", std::move(rules)}};
}

// Builds the message in plain text; result_json escapes it afterwards. A missing stage gets a text
// that shows the tag to add, so unit for REQ-A-001 suggests [unit->REQ-A-001]. Should the id or
// the stage be absent, it falls back to the finding's own message, as the other codes do.
std::string result_message(const Finding& finding, const StageTable& stages) {
  if (finding.code == FindingCode::kMissingStage && finding.requirement_id && finding.stage) {
    return fmt::format("Requirement {} has no {} evidence. Add a [{}->{}] tag in {}.",
                       *finding.requirement_id, stages.name(*finding.stage),
                       stages.name(*finding.stage), *finding.requirement_id,
                       stages.evidence_place(*finding.stage));
  }
  return sentence(finding.message);
}

// SARIF counts lines from 1, so a line of 0 is written as 1. A column that is not given is left
// out of the region instead of being replaced by a default.
Json location_json(std::string_view path, std::size_t line, std::optional<std::size_t> column) {
  Json region = {{"startLine", line == 0 ? 1 : line}};
  if (column) {
    region["startColumn"] = *column;
  }
  return {{"physicalLocation",
           {{"artifactLocation", {{"uri", path_uri(path)}, {"uriBaseId", kSourceRoot}}},
            {"region", std::move(region)}}}};
}

// What identifies a finding however the lines around it move: its code, place, requirement
// and text, never its line. Equal findings in one file are told apart by their order.
std::string fingerprint_key(const Finding& finding, const StageTable& stages) {
  // An absent stage, path or id becomes an empty part, so the key always has five parts and a
  // value cannot slide into its neighbour's place.
  const std::string_view stage = finding.stage ? stages.name(*finding.stage) : "";
  // The message of an undeclared id ends with a suggestion that changes with the manifest.
  const std::string_view text =
      finding.code == FindingCode::kMalformedTag ? std::string_view(finding.message) : "";
  // Changing the order of the parts or the separator changes the hash of every finding, which
  // makes it a new way of computing the fingerprint.
  return fmt::format("{}\n{}\n{}\n{}\n{}", finding_code_name(finding.code),
                     finding.path.value_or(""), finding.requirement_id.value_or(""), stage, text);
}

// The occurrence is the count of earlier findings with the same key. It is hashed along with the
// key, so three equal findings are numbered 0, 1 and 2 and get three different fingerprints, and a
// further equal one placed before them shifts their numbers.
Json result_json(const Finding& finding, const StageTable& stages, std::size_t occurrence,
                 const std::vector<const Rule*>& rules) {
  const std::string key = fmt::format("{}\n{}", fingerprint_key(finding, stages), occurrence);
  const XXH64_hash_t hash = XXH3_64bits(key.data(), key.size());
  Json result = {
      {"ruleId", finding_code_name(finding.code)},
      {"ruleIndex", rule_index(finding.code, rules)},
      {"level", "error"},
      {"message", {{"text", message_text(result_message(finding, stages))}}},
      {"locations", Json::array({location_json(finding.path.value_or(std::string(kManifestName)),
                                               finding.line.value_or(1), finding.column)})},
      {"partialFingerprints", {{kFingerprintName, fmt::format("{:016x}", hash)}}}};
  return result;
}

// Escapes the text itself, so callers pass it plain; text already run through message_text would
// be escaped twice.
Json notification_json(std::string_view level, std::string_view text) {
  return {{"level", level}, {"message", {{"text", message_text(text)}}}};
}

// Takes the run by value so that callers can move a large one in, and wraps it as the only element
// of "runs".
Json document(Json run) {
  return {{"$schema", kSchema}, {"version", "2.1.0"}, {"runs", Json::array({std::move(run)})}};
}

void write_document(std::ostream& out, const Json& json) {
  // Paths and tag texts come from the disk and may hold invalid UTF-8.
  out << json.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace

// Findings are taken in the order of the trace, and that order decides the occurrence number of
// equal ones. Cutting the list at the limit therefore leaves the fingerprints of the results
// before it unchanged.
void write_sarif_report(std::ostream& out, const Report& report) {
  // The rule groups follow what the trace and the manifest hold, not which findings turned up, so
  // a run with no findings still lists its rules. The review data is optional and has to be
  // present before in_use is read.
  const auto rules = listed_rules(report.trace.results.has_value(), report.manifest.uses_model,
                                  report.trace.review && report.trace.review->in_use);
  Json results = Json::array();
  std::map<std::string, std::size_t> occurrences;
  const auto& findings = report.trace.findings;
  for (std::size_t i = 0; i < findings.size() && i < kSarifResultLimit; ++i) {
    const StageTable& stages = report.manifest.stages;
    // The map starts a new key at 0 and the increment comes after the read, so the first finding
    // with a key passes 0 and the next equal one 1.
    results.push_back(result_json(findings[i], stages,
                                  occurrences[fingerprint_key(findings[i], stages)]++, rules));
  }
  Json notifications = Json::array();
  // Says openly that results were cut: 10 findings over the limit are reported as "the other 10".
  // The condition also keeps the unsigned subtraction from wrapping.
  if (findings.size() > kSarifResultLimit) {
    notifications.push_back(notification_json(
        "warning",
        fmt::format("{} findings; the first {} are listed as results, the other {} "
                    "only in the text and JSON reports (code scanning takes no more "
                    "results per run)",
                    findings.size(), kSarifResultLimit, findings.size() - kSarifResultLimit)));
  }
  // Skipped paths are notes about the run, not results, so they add nothing to the findings and
  // use up none of the result limit.
  for (const auto& skipped : report.trace.skipped) {
    notifications.push_back(notification_json(
        "note", fmt::format("{}: {}: {}", skipped.path, skipped.what(), skipped.reason)));
  }
  // True even when there are findings, because it says that the run completed, not that the
  // project passed. Only write_sarif_error sets it to false.
  Json invocation = {{"executionSuccessful", true}};
  if (!notifications.empty()) {
    invocation["toolExecutionNotifications"] = std::move(notifications);
  }
  write_document(out, document({{"tool", {{"driver", driver_json(rules)}}},
                                {"invocations", Json::array({std::move(invocation)})},
                                {"results", std::move(results)}}));
}

// Reports a run that ended without a report. The kind selects the opening words and is also kept
// in brackets: invalid_argument with the message "unknown option" gives "The command line is
// invalid (invalid_argument): unknown option."
void write_sarif_error(std::ostream& out, std::string_view kind, std::string_view message,
                       const SourcePosition* where) {
  const std::string_view what = kind == "manifest_error"     ? "quillmark.toml cannot be used"
                                : kind == "invalid_argument" ? "The command line is invalid"
                                                             : "The run failed";
  Json notification =
      notification_json("error", sentence(fmt::format("{} ({}): {}", what, kind, message)));
  // A null position leaves the notification without locations. A column of 0 is passed on as no
  // column, so startColumn is omitted, while a line of 0 is left for location_json to turn into 1.
  if (where != nullptr) {
    notification["locations"] = Json::array({location_json(
        where->path, where->line,
        where->column == 0 ? std::nullopt : std::optional<std::size_t>(where->column))});
  }
  Json invocation = {{"executionSuccessful", false},
                     {"toolExecutionNotifications", Json::array({std::move(notification)})}};
  // There is no trace or manifest to consult here, so the driver lists just the four rules that do
  // not depend on results, the model or reviews.
  write_document(out,
                 document({{"tool", {{"driver", driver_json(listed_rules(false, false, false))}}},
                           {"invocations", Json::array({std::move(invocation)})},
                           {"results", Json::array()}}));
}

}  // namespace tool
