#include "tool/cli/diff_run.h"

#include <memory>
#include <optional>

#include <fmt/format.h>

#include "tool/cli/results_files.h"
#include "tool/cli/run.h"
#include "tool/diff/revision_tree.h"
#include "tool/diff/trace_diff.h"
#include "tool/manifest/errors.h"
#include "tool/report/diff_report.h"
#include "tool/scan/glob_files.h"
#include "tool/scan/read_manifest.h"
#include "tool/scan/roots.h"
#include "tool/trace/verify.h"

namespace tool {

namespace fs = std::filesystem;

namespace {

// One side, read whole. Made in place and never moved: the trace points into the manifest.
struct LoadedSide {
  std::unique_ptr<RevisionTree> tree;
  Manifest manifest;
  Trace trace;

  DiffSideName name() const {
    return tree ? DiffSideName{tree->revision(), tree->commit()} : DiffSideName{};
  }
};

// A revision holds test results only where they were committed: its [results] paths are read
// when each finds a file in it, and otherwise the side goes without results, not in error.
std::optional<TestRun> revision_results(const Options& options, const Manifest& manifest,
                                        const ProjectFiles& project) {
  if (manifest.results.empty()) {
    return std::nullopt;
  }
  for (const ResultsPattern& pattern : manifest.results) {
    if (glob_files(project.root(), pattern.pattern).files.empty()) {
      return std::nullopt;
    }
  }
  Options own = options;
  own.results.clear();
  return read_run_results(own, manifest, project);
}

void load(const Options& options, const fs::path& root, bool is_revision, LoadedSide& side) {
  const ProjectFiles project(root, options.max_file_size);
  side.manifest = read_manifest(project);
  const auto roots = resolve_roots(project, side.manifest);
  const Scope scope = resolve_scope(side.manifest, {});
  std::optional<TestRun> test_run = is_revision ? revision_results(options, side.manifest, project)
                                                : read_run_results(options, side.manifest, project);
  ScanOptions scan_options_of_side = scan_options(options, root);
  if (is_revision) {
    // A tree written for this run alone: a cache of it would never be read again.
    scan_options_of_side.cache_directory.reset();
  }
  const ScanResult scan = scan_project(project, side.manifest, roots, scan_options_of_side);
  side.trace = build_trace(side.manifest, scope, scan);
  if (test_run) {
    verify_trace(side.trace, std::move(*test_run), scan, side.manifest, project);
  }
}

// The side at `revision`, or the work tree when it is empty. What is wrong with a revision's
// manifest or results is an invalid argument that names the revision: the revision was the
// argument.
std::unique_ptr<LoadedSide> load_side(const Options& options, const fs::path& project_root,
                                      const std::string* revision) {
  auto side = std::make_unique<LoadedSide>();
  if (revision == nullptr) {
    load(options, project_root, false, *side);
    return side;
  }
  side->tree = std::make_unique<RevisionTree>(project_root, *revision);
  std::error_code unseen;
  if (!fs::exists(fs::symlink_status(side->tree->project() / kManifestName, unseen))) {
    throw InvalidArgument(fmt::format(
        "revision \"{}\" holds no {} where the work tree has it; name a revision that has one",
        *revision, kManifestName));
  }
  try {
    load(options, side->tree->project(), true, *side);
  } catch (const ManifestError& error) {
    throw InvalidArgument(fmt::format("revision \"{}\": {}: {}", *revision,
                                      format_position(error.where()), error.message()));
  } catch (const InvalidArgument& error) {
    throw InvalidArgument(fmt::format("revision \"{}\": {}", *revision, error.what()));
  }
  return side;
}

}  // namespace

Exit run_diff(const Options& options, const fs::path& project_root, std::ostream& out) {
  const auto before = load_side(options, project_root, &options.revisions.at(0));
  const auto after = load_side(options, project_root,
                               options.revisions.size() > 1 ? &options.revisions[1] : nullptr);
  const TraceDiff diff =
      diff_traces({before->manifest, before->trace}, {after->manifest, after->trace});
  const DiffReport report{diff, before->name(), after->name(), project_root.filename().string()};
  write_diff_report(out, report, options.format);
  return Exit::ok;
}

}  // namespace tool
