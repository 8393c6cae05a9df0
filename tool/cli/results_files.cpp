#include "tool/cli/results_files.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "tool/manifest/errors.h"
#include "tool/scan/glob_files.h"

namespace tool {

namespace fs = std::filesystem;

namespace {

// One results file to read.
struct ResultsFile {
  // From the project root for a file a [results] pattern matched; as given for --results.
  std::string path;
  // The [results] pattern that matched it; null for --results.
  const ResultsPattern* pattern = nullptr;
};

// A manifest pattern that matches no file is an error: a CI job whose tests wrote no results
// must not pass as though no results were asked for.
std::vector<ResultsFile> results_files(const Options& options, const Manifest& manifest,
                                       const ProjectFiles& project) {
  std::vector<ResultsFile> files;
  for (const auto& path : options.results) {
    files.push_back({path, nullptr});
  }
  if (!options.results.empty()) {
    return files;
  }
  for (const ResultsPattern& pattern : manifest.results) {
    GlobFiles glob = glob_files(project.root(), pattern.pattern);
    if (glob.leads_out) {
      throw ManifestError(pattern.where,
                          fmt::format("[results] paths: \"{}\": {} (results are read only inside "
                                      "the project)",
                                      pattern.pattern, *glob.leads_out));
    }
    if (glob.files.empty()) {
      throw InvalidArgument(fmt::format("{}: results path \"{}\" matches no file",
                                        format_position(pattern.where), pattern.pattern));
    }
    for (auto& file : glob.files) {
      files.push_back({std::move(file), &pattern});
    }
  }
  return files;
}

fs::path without_trailing_slash(fs::path path) {
  return path.has_filename() ? path : path.parent_path();
}

// The project-relative path of a --results file that lies in the project, as written or as the
// project's real path: a link the checkout holds at that place must not lead the read out.
std::optional<std::string> in_project(const std::string& path, const ProjectFiles& project) {
  std::error_code error;
  const fs::path file = fs::absolute(path, error).lexically_normal();
  if (error) {
    return std::nullopt;
  }
  const fs::path root =
      without_trailing_slash(fs::absolute(project.root(), error).lexically_normal());
  for (const fs::path& directory : {root, project.real_root()}) {
    if (!directory.empty() && is_within(file, directory) && file != directory) {
      return file.lexically_relative(directory).generic_string();
    }
  }
  return std::nullopt;
}

InputFile open_results(const ResultsFile& file, const ProjectFiles& project) {
  if (file.pattern != nullptr) {
    return project.open(file.path);
  }
  if (const auto relative = in_project(file.path, project)) {
    return project.open(*relative);
  }
  return InputFile(open_path(file.path, kInputFlags), project.size_limit());
}

// A refused file is named, and where it leads, never what it holds.
[[noreturn]] void refuse(const ResultsFile& file, const InputFile& input) {
  if (input.leads_out() && file.pattern != nullptr) {
    throw ManifestError(file.pattern->where,
                        fmt::format("[results] paths: \"{}\" matches {}: {} (results are read "
                                    "only inside the project)",
                                    file.pattern->pattern, file.path, *input.error()));
  }
  if (input.leads_out()) {
    throw InvalidArgument(
        fmt::format("--results \"{}\": {} (results in the project are read only inside it)",
                    file.path, *input.error()));
  }
  throw InvalidArgument(
      fmt::format("{}: cannot read the test results: {}", file.path, *input.error()));
}

}  // namespace

std::optional<TestRun> read_run_results(const Options& options, const Manifest& manifest,
                                        const ProjectFiles& project) {
  const std::vector<ResultsFile> files = results_files(options, manifest, project);
  if (files.empty()) {
    return std::nullopt;
  }
  // merge rebuilds a run from the shards' evidence alone: the states would be lost.
  if (options.shard) {
    throw InvalidArgument(
        "--shard cannot judge test results (--results or [results]): merge would lose their "
        "states; run the check with test results unsharded");
  }
  std::vector<std::vector<TestCase>> parsed;
  parsed.reserve(files.size());
  for (const ResultsFile& file : files) {
    InputFile input = open_results(file, project);
    std::string text;
    if (!input.read_all(text)) {
      refuse(file, input);
    }
    parsed.push_back(parse_results(std::move(text), file.path));
  }
  TestRun run;
  for (auto& tests : parsed) {
    add_to_run(run, std::move(tests));
  }
  return run;
}

}  // namespace tool
