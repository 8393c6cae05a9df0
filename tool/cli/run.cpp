/*
 * Carries out the commands that end in a report or an export. A normal run goes from manifest to
 * scope and roots, then scan, trace, gate and report, each step taking the results of earlier
 * ones; a merge builds its report from shard reports instead and applies no gate. The scan options
 * also decide where the fingerprint history lives, which is loaded before the trace is built and
 * saved after it. Findings become the exit status, while bad input leaves as an exception.
 */
#include "tool/cli/run.h"

#include <fmt/format.h>

#include "tool/base/executable_build.h"
#include "tool/cache/cache_store.h"
#include "tool/cache/fingerprint_history.h"
#include "tool/cli/results_files.h"
#include "tool/export/export.h"
#include "tool/gate/baseline.h"
#include "tool/gate/changed_files.h"
#include "tool/manifest/errors.h"
#include "tool/manifest/fingerprint.h"
#include "tool/manifest/manifest.h"
#include "tool/merge/merge_shards.h"
#include "tool/report/report.h"
#include "tool/report/terminal_text.h"
#include "tool/report/version.h"
#include "tool/scan/read_manifest.h"
#include "tool/scan/roots.h"
#include "tool/scan/scan.h"
#include "tool/trace/scope.h"
#include "tool/trace/trace.h"
#include "tool/trace/verify.h"

namespace tool {

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a new command
// that is not listed here. The commands that break out share the check report.
ReportKind report_kind(Command command) {
  switch (command) {
    case Command::kTrace:
      return ReportKind::kTrace;
    case Command::kList:
      return ReportKind::kList;
    case Command::kCheck:
    case Command::kInit:
    case Command::kLsp:
    case Command::kMerge:
    case Command::kReview:
    case Command::kDiff:
    case Command::kExport:
      break;
  }
  return ReportKind::kCheck;
}

// The fields of the fingerprints earlier runs saw, from the cache folder; none without one.
FingerprintHistory load_history(const ScanOptions& scan) {
  if (!scan.cache_directory) {
    return {};
  }
  const auto bytes = load_cache_file(*scan.cache_directory, FingerprintHistory::kFileName);
  // When no bytes come back, as before the first run that saves any, the history starts empty.
  return bytes ? FingerprintHistory::decode(*bytes) : FingerprintHistory();
}

// Adds each requirement's current fields to the history, so that a later run can say what
// changed since; written only when something is new.
void remember_fingerprints(const Manifest& manifest, const ScanOptions& scan,
                           FingerprintHistory& history) {
  if (!scan.cache_directory) {
    return;
  }
  bool changed = false;
  for (const Requirement& requirement : manifest.requirements) {
    // The call to remember has to stand left of the ||. With `changed` first, short-circuiting
    // would skip every requirement after the first new one, and their fields would not be
    // recorded.
    changed = history.remember(requirement.id, fingerprint_of(manifest, requirement).hex,
                               fingerprint_fields(manifest, requirement)) ||
              changed;
  }
  if (changed) {
    save_cache_file(*scan.cache_directory, FingerprintHistory::kFileName, history.encode());
  }
}

// Baseline and changed files stay unset unless their options are given, so they cost no reading or
// comparing in a plain run.
GateRequest gate_request(const Options& options, const std::filesystem::path& project_root,
                         const Manifest& manifest) {
  GateRequest gate;
  gate.model_files = manifest.source_files;
  // The manifest is added by hand because the list copied above holds the source files, and both
  // kinds make up the model.
  gate.model_files.emplace_back(kManifestName);
  if (!options.baseline.empty()) {
    gate.baseline = read_baseline(options.baseline, manifest.stages, options.max_file_size);
  }
  if (options.changed_since) {
    gate.changed = files_changed_since(project_root, *options.changed_since);
  }
  return gate;
}

// --missing's stage, which only the manifest's table can name.
std::optional<Stage> missing_stage(const Options& options, const StageTable& stages) {
  if (!options.missing) {
    return std::nullopt;
  }
  // As with an unknown stage in review, a wrong name throws, since an empty result stands for an
  // option that was not given.
  const auto stage = stages.find(*options.missing);
  if (!stage) {
    throw InvalidArgument(fmt::format("unknown stage \"{}\" for --missing{} (stages: {})",
                                      *options.missing, stages.did_you_mean(*options.missing),
                                      stages.names()));
  }
  return stage;
}

// "system.reqif:12: warning: "_ab12": ...", as a compiler words a warning.
std::string source_warning_line(const InterchangeWarning& warning) {
  const std::string place =
      warning.line == 0 ? warning.file : fmt::format("{}:{}", warning.file, warning.line);
  return fmt::format(
      "{}: warning: {}{}", terminal_text(place),
      warning.element.empty() ? "" : fmt::format("\"{}\": ", terminal_text(warning.element)),
      terminal_text(warning.message));
}

}  // namespace

ScanOptions scan_options(const Options& options, const std::filesystem::path& project_root) {
  ScanOptions scan;
  if (!options.no_cache) {
    // The default folder is split into the project root and a path below it, while a folder given
    // by --cache-dir stands alone with an empty second part. With --no-cache the member stays
    // unset, which also turns the fingerprint history off.
    scan.cache_directory =
        options.cache_directory.empty()
            ? CacheFolder{project_root, std::filesystem::path(kToolFolder) / "cache"}
            : CacheFolder{options.cache_directory, {}};
  }
  scan.tool_version = tool_version();
  scan.tool_build = executable_build();
  scan.shard = options.shard;
  scan.max_file_size = options.max_file_size;
  return scan;
}

Exit merge(const Options& options, std::ostream& out) {
  const MergedRun run = merge_shards(options.merge_inputs, tool_version(), options.max_file_size);
  ReportRequest request;
  request.color = options.color;
  request.link_base = options.link_base;
  request.written_at = options.written_at;
  // No gate is applied to merged shards, hence the null pointer, and "merged" stands where a
  // normal run puts the project folder's name.
  const Report report{request, *run.manifest, run.scope, run.trace, "merged", nullptr};
  write_report(out, report, options.format);
  return run.trace.findings.empty() ? Exit::ok : Exit::findings;
}

Exit run(const Options& options, const std::filesystem::path& project_root, std::ostream& out,
         std::ostream& warnings) {
  // The manifest is checked whole, roots included, before the command line is checked
  // against it: a broken manifest is the first thing to fix.
  const ProjectFiles project(project_root, options.max_file_size);
  const Manifest manifest = read_manifest(project);
  // Written as soon as the manifest is read, so these warnings reach the user even if a later step
  // throws.
  for (const InterchangeWarning& warning : manifest.source_warnings) {
    warnings << source_warning_line(warning) << '\n';
  }
  const auto roots = resolve_roots(project, manifest);
  const Scope scope = resolve_scope(manifest, options.scope);
  const std::optional<Stage> missing = missing_stage(options, manifest.stages);
  // Read before the scan: a results file that cannot be read ends the run at once.
  std::optional<TestRun> test_run = read_run_results(options, manifest, project);
  const ScanOptions cache = scan_options(options, project_root);
  const ScanResult scan = scan_project(project, manifest, roots, cache);
  FingerprintHistory history = load_history(cache);
  Trace trace = build_trace(manifest, scope, scan, &history);
  // Remembered only after the trace is built, so that the trace is compared with what earlier runs
  // saw and not with what this run adds.
  if (trace.review) {
    remember_fingerprints(manifest, cache, history);
  }
  // Comes before the export and the gate, so both work on a trace that includes the test results.
  // The results are moved from, so test_run must not be used after this.
  if (test_run) {
    verify_trace(trace, std::move(*test_run), scan, manifest, project);
  }
  // An export leaves before the gate: the baseline and the changed files are not read, and
  // findings do not affect its status.
  if (options.command == Command::kExport) {
    const ExportInput input{manifest, trace, scan, project_root.filename().string(),
                            options.written_at};
    write_export(out, options.export_format, input);
    return Exit::ok;
  }
  // Narrows the trace before the gate, so both the gate and the report see the shortened list.
  // Other commands have the stage name checked and passed on to the report, without this
  // narrowing.
  if (options.command == Command::kList && missing) {
    keep_lacking(trace, *missing);
  }

  const GateOutcome gate = apply_gate(trace, gate_request(options, project_root, manifest));

  // Filled by position, so the order here must follow the order of the fields in ReportRequest.
  const ReportRequest request{report_kind(options.command),
                              missing,
                              options.color,
                              options.link_base,
                              options.shard,
                              options.baseline,
                              options.changed_since,
                              options.written_at};
  // The report points at the local gate and so must not outlive this call. A project in
  // /work/brake is named "brake".
  const Report report{request, manifest, scope, trace, project_root.filename().string(), &gate};
  write_report(out, report, options.format);
  // A list run returns Exit::ok even with findings; for the others, the findings left in the trace
  // after the gate decide.
  const bool judged = options.command != Command::kList;
  return judged && !trace.findings.empty() ? Exit::findings : Exit::ok;
}

}  // namespace tool
