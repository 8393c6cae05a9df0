/*
 * Stamps requirement links with the current fingerprints of the requirements they name, in the
 * manifest and in the scanned files. Control runs from reading and scanning the project, through a
 * plan held in memory, to a diff or a question, and then to the writing. The edits are byte
 * offsets into the text read while planning, so the plan keeps that text and the writing step
 * compares it with the disk again before it replaces a file. Files are replaced one after another,
 * so a failure midway leaves the earlier ones stamped.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "tool/base/write_all.h"
#include "tool/cli/atomic_file.h"
#include "tool/cli/init.h"
#include "tool/cli/review.h"
#include "tool/cli/run.h"
#include "tool/cli/unified_diff.h"
#include "tool/manifest/errors.h"
#include "tool/manifest/fingerprint.h"
#include "tool/report/terminal_text.h"
#include "tool/scan/read_manifest.h"
#include "tool/scan/roots.h"
#include "tool/trace/scope.h"

namespace tool {

namespace {

// --stage's stage, which only the manifest's table can name.
std::optional<Stage> review_stage(const Options& options, const StageTable& stages) {
  if (!options.review_stage) {
    return std::nullopt;
  }
  const auto stage = stages.find(*options.review_stage);
  // An unknown name throws instead of returning nothing, because nothing already means that
  // --stage was not given.
  if (!stage) {
    throw InvalidArgument(fmt::format("unknown stage \"{}\" for --stage{} (stages: {})",
                                      *options.review_stage,
                                      stages.did_you_mean(*options.review_stage), stages.names()));
  }
  return stage;
}

// Builds the table that the edit functions look targets up in. Its slots run parallel to
// manifest.requirements, and an empty slot means that links to that requirement are left alone.
StampTargets stamp_targets(const Manifest& manifest, const Options& options) {
  const ProjectFingerprints fingerprints(manifest);
  StampTargets targets;
  targets.stamps.resize(manifest.requirements.size());
  targets.only_unstamped = options.review_init;
  targets.reviewed = !options.review_init;
  targets.stage = review_stage(options, manifest.stages);
  targets.path = options.review_path;
  if (options.review_init) {
    // With --init each requirement is a target and the ids on the command line are not consulted;
    // only_unstamped then keeps existing stamps as they are.
    for (std::size_t i = 0; i < manifest.requirements.size(); ++i) {
      targets.stamps[i] = StampTarget{fingerprints.stamp(i), fingerprints.current(i).hex};
    }
    return targets;
  }
  // Undeclared ids are refused as a scope refuses them, with a did-you-mean.
  ScopeRequest request;
  request.ids = options.review_ids;
  for (const std::string& id : resolve_scope(manifest, request).effective_ids) {
    // The position is used without a test for end(), so this relies on resolve_scope returning ids
    // that the manifest declares.
    const std::size_t position = manifest.requirement_positions.find(id)->second;
    targets.stamps[position] =
        StampTarget{fingerprints.stamp(position), fingerprints.current(position).hex};
  }
  return targets;
}

// Counts edits, not files: two files with three edits and one edit give 4.
std::size_t stamp_count(const std::vector<StampedFile>& files) {
  std::size_t count = 0;
  for (const StampedFile& file : files) {
    count += file.edits.size();
  }
  return count;
}

void write_diff(std::ostream& out, const std::vector<StampedFile>& files) {
  for (const StampedFile& file : files) {
    out << unified_diff(file.path, file.before, file.edits);
  }
}

}  // namespace

// Works out the new contents without writing them. A file enters the result only with at least one
// edit, so an empty result means there is nothing to write. The manifest comes first, then the
// scanned files in scan order, which is also the order of the diff and of the writing.
std::vector<StampedFile> plan_stamps(const ProjectFiles& project, const Manifest& manifest,
                                     const std::string& manifest_text, const ScanResult& scan,
                                     const Options& options, std::vector<std::string>& left_alone) {
  const StampTargets targets = stamp_targets(manifest, options);
  std::vector<StampedFile> files;
  std::vector<ByteEdit> manifest_edits =
      manifest_stamp_edits(manifest, manifest_text, targets, left_alone);
  if (!manifest_edits.empty()) {
    // Braced initializers are evaluated left to right, so apply_edits gets its copy of the edits
    // before the last element moves them away.
    files.push_back({std::string(kManifestName), manifest_text,
                     apply_edits(manifest_text, manifest_edits), std::move(manifest_edits)});
  }
  for (const FileScan& file : scan.files) {
    // Spares reading files in which no tag names a target. The stage is not looked at here;
    // tag_stamp_edits filters by it, so a file that passes may still yield no edits.
    const bool names_target = std::any_of(file.tags.begin(), file.tags.end(), [&](const Tag& tag) {
      const auto position = manifest.requirement_positions.find(tag.id);
      return position != manifest.requirement_positions.end() &&
             targets.stamps[position->second].has_value();
    });
    if (!names_target || !path_selected(file.path, targets.path)) {
      continue;
    }
    // Written through, a link would change the file it leads to, which the scan reads (and
    // review stamps) by its own name if it lies under the roots.
    std::error_code status_error;
    if (project.status(file.path, LastLink::kRefuse, status_error).type() ==
        std::filesystem::file_type::symlink) {
      left_alone.push_back(
          fmt::format("{}: a symbolic link, never written through (its file is stamped by its "
                      "own name where a scan reads it)",
                      file.path));
      continue;
    }
    std::string text;
    // An unreadable file is noted and skipped, so it does not keep the other files from being
    // stamped.
    if (const auto error = project.read(file.path, text)) {
      left_alone.push_back(fmt::format("{}: cannot read: {}", file.path, *error));
      continue;
    }
    std::vector<ByteEdit> edits = tag_stamp_edits(file, text, manifest, targets);
    if (!edits.empty()) {
      // Must be computed before the next line moves both the text and the edits away.
      std::string after = apply_edits(text, edits);
      files.push_back({file.path, std::move(text), std::move(after), std::move(edits)});
    }
  }
  return files;
}

// Returns the paths whose contents no longer match the plan; those are skipped while the others
// are still written. A failed write or commit throws at once, so later files are not attempted.
std::vector<std::string> write_stamped(const ProjectFiles& project,
                                       const std::vector<StampedFile>& files,
                                       const ReviewConsole& console) {
  std::vector<std::string> changed;
  for (const StampedFile& file : files) {
    AtomicFile written(project.root() / file.path, project.root(), "the stamps");
    const int fd = written.descriptor();
    const bool whole = write_all(fd, file.after);
    // Saved before close, which may set errno itself and hide why the write failed.
    const int error = errno;
    ::close(fd);
    if (!whole) {
      throw CannotWrite(
          fmt::format("cannot write the stamps to \"{}\": {}", file.path, std::strerror(error)));
    }
    // Runs after the new bytes are written out but before the comparison below, so an edit made
    // during the call is still noticed.
    if (console.before_commit) {
      console.before_commit(file.path);
    }
    // Someone's edit since the file was read would be lost under the rename.
    std::string now;
    // A file that can no longer be read, for instance because it was deleted, counts as changed
    // too.
    if (project.read(file.path, now) || now != file.before) {
      changed.push_back(file.path);
      continue;
    }
    if (const auto failure = written.commit()) {
      throw CannotWrite(fmt::format("cannot write the stamps: {}", *failure));
    }
  }
  return changed;
}

Exit review_project(const Options& options, const std::filesystem::path& project_root,
                    std::ostream& out, const ReviewConsole& console) {
  const ProjectFiles project(project_root, options.max_file_size);
  // The text is kept beside the parsed manifest because the edits need the very bytes that the
  // parser's lines and columns refer to.
  const std::string manifest_text = read_manifest_text(project);
  const Manifest manifest = parse_manifest(manifest_text);
  const auto roots = resolve_roots(project, manifest);
  const ScanResult scan =
      scan_project(project, manifest, roots, scan_options(options, project_root));
  std::vector<std::string> left_alone;
  const std::vector<StampedFile> files =
      plan_stamps(project, manifest, manifest_text, scan, options, left_alone);
  // Printed before the plan is looked at, so the notes appear on a dry run and when there is
  // nothing to stamp as well.
  for (const std::string& place : left_alone) {
    out << fmt::format("note: left alone: {}\n", terminal_text(place));
  }
  if (files.empty()) {
    out << "nothing to stamp: every link is stamped with its requirement's current version\n";
    return Exit::ok;
  }
  // Comes before the terminal check, so a dry run works where nobody can answer a question.
  if (options.dry_run) {
    write_diff(out, files);
    return Exit::ok;
  }
  // Without -y the diff is shown before the question; with -y neither appears and the writing
  // starts directly. Declining is a normal end with Exit::ok.
  if (!options.assume_yes) {
    if (!console.interactive) {
      throw InvalidArgument(fmt::format(
          "review would write {} stamps in {} files and standard input is no terminal to ask "
          "on: pass -y to write them, or --dry-run to see them",
          stamp_count(files), files.size()));
    }
    write_diff(out, files);
    if (!console.confirm(out)) {
      out << "nothing written\n";
      return Exit::ok;
    }
  }
  const std::vector<std::string> changed = write_stamped(project, files, console);
  for (const StampedFile& file : files) {
    if (std::find(changed.begin(), changed.end(), file.path) == changed.end()) {
      out << fmt::format("{}: {} stamped\n", terminal_text(file.path),
                         file.edits.size() == 1 ? std::string("1 link")
                                                : fmt::format("{} links", file.edits.size()));
    }
  }
  // Thrown only after the stamped files have been listed, so the user learns what was written even
  // though the run ends in an error.
  if (!changed.empty()) {
    throw CannotWrite(
        fmt::format("{} changed since it was read, and nothing of it was written "
                    "(run quillmark review again)",
                    fmt::join(changed, ", ")));
  }
  return Exit::ok;
}

}  // namespace tool
