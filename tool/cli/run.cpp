#include "tool/cli/run.h"

#include "tool/manifest/manifest.h"
#include "tool/report/report.h"
#include "tool/scan/roots.h"
#include "tool/scan/scan.h"
#include "tool/trace/scope.h"
#include "tool/trace/trace.h"

namespace tool {

namespace {

ReportKind report_kind(Command command) {
  switch (command) {
    case Command::kTrace:
      return ReportKind::kTrace;
    case Command::kList:
      return ReportKind::kList;
    case Command::kCheck:
    case Command::kInit:
    case Command::kLsp:
      break;
  }
  return ReportKind::kCheck;
}

}  // namespace

Exit run(const Options& options, const std::filesystem::path& project_root, std::ostream& out) {
  // The manifest is checked whole, roots included, before the command line is checked
  // against it: a broken manifest is the first thing to fix.
  const Manifest manifest = read_manifest(project_root);
  const auto roots = resolve_roots(project_root, manifest);
  const Scope scope = resolve_scope(manifest, options.scope);
  const ScanResult scan = scan_project(project_root, manifest, roots);
  Trace trace = build_trace(manifest, scope, scan);
  if (options.command == Command::kList && options.missing) {
    keep_lacking(trace, *options.missing);
  }

  const ReportRequest request{report_kind(options.command), options.missing, options.color,
                              options.link_base};
  const Report report{request, manifest, scope, trace, project_root.filename().string()};
  write_report(out, report, options.format);
  const bool judged = options.command != Command::kList;
  return judged && !trace.findings.empty() ? Exit::findings : Exit::ok;
}

}  // namespace tool
