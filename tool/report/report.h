#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tool/gate/baseline.h"
#include "tool/manifest/errors.h"
#include "tool/manifest/manifest.h"
#include "tool/report/format.h"
#include "tool/scan/shard.h"
#include "tool/trace/requirement_state.h"
#include "tool/trace/scope.h"
#include "tool/trace/trace.h"

namespace tool {

// Which command a report answers: it decides the wording and, for trace, the detail.
enum class ReportKind { kCheck, kTrace, kList };

// How the run was asked for, as far as a report shows it.
struct ReportRequest {
  ReportKind kind = ReportKind::kCheck;
  // list --missing: the stage the requirements shown lack.
  std::optional<Stage> missing;
  // Colour the text report.
  bool color = false;
  // Where evidence links of the HTML report lead: a repository browser's address that a
  // path and "#Lline" are appended to; empty for paths relative to the report.
  std::string link_base;
  // --shard: the report covers this part of the files only, for merge.
  std::optional<Shard> shard;
  // --baseline as given, for the report to name; empty without one.
  std::string baseline;
  // --changed-since as given.
  std::optional<std::string> changed_since;
  // When the HTML page says it was written: SOURCE_DATE_EPOCH's time, or none, so that the
  // same tree gives the same bytes.
  std::optional<std::chrono::sys_seconds> written_at;
};

// The figures every form shows, counted once, so that no two forms can disagree.
struct ReportTotals {
  std::size_t requirements = 0;
  // Those whose state counts_as_covered(): never a failed, missing or unverified one.
  std::size_t covered = 0;
  std::size_t findings = 0;
  std::size_t files_scanned = 0;
  // Requirements by requirement_state(), indexed as kRequirementStates; they add up to
  // `requirements`.
  std::array<std::size_t, kRequirementStates.size()> states{};

  std::size_t in_state(RequirementState state) const {
    return states[static_cast<std::size_t>(state)];
  }
};

// Everything a report shows about one run. Every form renders this one value.
struct Report {
  const ReportRequest& request;
  const Manifest& manifest;
  const Scope& scope;
  const Trace& trace;

  ReportTotals totals() const;
  // The project's directory name, for titles.
  std::string project_name;
  // What --baseline and --changed-since did to the findings; null without them.
  const GateOutcome* gate = nullptr;
};

// Writes `report` in `format`.
void write_report(std::ostream& out, const Report& report, ReportFormat format);

// The report as one JSON document: "requirements", "findings", "skipped", "summary",
// "filter" and "version".
void write_json_report(std::ostream& out, const Report& report);

// The report for people: a line per requirement with its stage coverage, the findings as
// "path:line:column: error: message" the way compilers print them, a "path: warning: ..."
// line per path not scanned, and a summary line.
void write_text_report(std::ostream& out, const Report& report);

// SARIF 2.1.0 for code review: a result per finding, at most kSarifResultLimit of them.
void write_sarif_report(std::ostream& out, const Report& report);

// One self-contained HTML page: the requirements by stages, coverage per group and type,
// the findings, and filters; nothing is fetched from anywhere.
void write_html_report(std::ostream& out, const Report& report);

// A short Markdown summary for a CI job's page: the totals, the requirements not covered
// and the first findings.
void write_markdown_report(std::ostream& out, const Report& report);

// How many results a SARIF run holds at most; code scanning refuses more.
inline constexpr std::size_t kSarifResultLimit = 25'000;

// The document of a run that failed before it could report, in the forms that have one:
// JSON {"error": {"kind", "message", "path", "line", "column"}}, position members when
// known, and SARIF with the error in its invocation. The other forms write nothing: the
// message on standard error says it all. `kind` is "manifest_error" or "invalid_argument".
void write_error_report(std::ostream& out, ReportFormat format, std::string_view kind,
                        std::string_view message, const SourcePosition* where);

}  // namespace tool
