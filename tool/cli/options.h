#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tool/base/stage.h"
#include "tool/export/export_format.h"
#include "tool/report/format.h"
#include "tool/scan/project_files.h"
#include "tool/scan/shard.h"
#include "tool/trace/scope.h"

namespace tool {

enum class Command { kCheck, kTrace, kList, kInit, kLsp, kMerge, kReview, kDiff, kExport };

// --color: whether the text report is coloured.
enum class ColorChoice { kAuto, kAlways, kNever };

// One run of the tool, as the command line asks for it.
struct Options {
  // What to do.
  Command command = Command::kCheck;
  // -C: run as if started in this directory; empty for the working directory.
  std::filesystem::path directory;
  // --group, --ids, --type, --where, --under and --depth: what `check` and `list` judge;
  // for `trace`, its ID alone (with --depth, and what lies under it).
  ScopeRequest scope;
  // --missing: `list` keeps the requirements in scope that lack evidence for this stage, as
  // written: the manifest says which stages there are (missing_stage reads it).
  std::optional<std::string> missing;
  // --format (--json is --format json): the form of the report.
  ReportFormat format = ReportFormat::kText;
  // `export --format`: the file written for other tools.
  ExportFormat export_format = ExportFormat::kReqif;
  // --output: write the report to this file, whole or not at all; empty for standard output.
  std::filesystem::path output;
  // --results: JUnit XML files whose test cases judge the unit and int evidence; when
  // empty, those of the manifest's [results] paths.
  std::vector<std::string> results;
  // --link-base: where the HTML report's evidence links lead.
  std::string link_base;
  // --color as given; main settles `auto` against the terminal and NO_COLOR.
  ColorChoice color_choice = ColorChoice::kAuto;
  // Whether the text report is coloured, as main settled it.
  bool color = false;
  // --cache-dir: where the results of earlier runs are kept; empty for .quillmark/cache in
  // the project.
  std::filesystem::path cache_directory;
  // --no-cache: read every file, keep nothing.
  bool no_cache = false;
  // --baseline: an earlier JSON report; `check` then fails only on findings not in it.
  std::filesystem::path baseline;
  // --changed-since: findings about files only for the files git sees changed since this
  // revision.
  std::optional<std::string> changed_since;
  // --shard: scan only this part of the files.
  std::optional<Shard> shard;
  // --max-file-size: no file of the project larger than this is held in memory (the manifest,
  // a results file, a file to lex).
  std::uint64_t max_file_size = kDefaultFileSizeLimit;
  // SOURCE_DATE_EPOCH, for --format html: the time the page says it was written; none when
  // the variable is unset.
  std::optional<std::chrono::sys_seconds> written_at;
  // The shards' JSON reports `merge` combines.
  std::vector<std::filesystem::path> merge_inputs;
  // The requirements whose links `review` stamps, as given.
  std::vector<std::string> review_ids;
  // review --init: stamp every unstamped link of the project.
  bool review_init = false;
  // review --stage: only the tags of this stage, as written: the manifest says which stages
  // there are.
  std::optional<std::string> review_stage;
  // review --path: only this file or the files under this directory.
  std::optional<std::string> review_path;
  // review --dry-run: print the edits as a unified diff, write nothing.
  bool dry_run = false;
  // review -y: write without asking.
  bool assume_yes = false;
  // The revisions `diff` compares, the earlier first; one alone is compared with the work
  // tree.
  std::vector<std::string> revisions;
};

}  // namespace tool
