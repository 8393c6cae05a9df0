#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tool/scan/scan.h"

namespace tool {

// The tagged files of a project, found by the path a runner wrote: absolute, or relative to
// a directory of its own. A path is matched by the longest common run of trailing names (an
// absolute path inside the project exactly); a tie is not guessed.
class ReportedFiles {
 public:
  ReportedFiles(const ScanResult& scan, const std::filesystem::path& project_root);

  // The project-relative path, nothing when no tagged file fits, or the candidates of a tie,
  // sorted.
  struct Match {
    std::optional<std::string> path;
    std::vector<std::string> candidates;
  };

  // Each path is matched once; the answer is kept for the next test case of the file.
  const Match& match(const std::string& reported);

 private:
  std::filesystem::path root_;
  std::unordered_map<std::string_view, std::vector<const std::string*>> by_name_;
  std::unordered_map<std::string, Match> cache_;

  Match find(const std::string& reported) const;
};

}  // namespace tool
