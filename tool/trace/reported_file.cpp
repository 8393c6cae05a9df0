/*
 * Resolves a path as a test runner wrote it to a tagged file of the scan. The constructor indexes
 * the scanned paths by their last name; match answers from a cache and on a miss calls find, which
 * tries exact equality under the project root before it compares trailing names. The index holds
 * views and pointers into the ScanResult, which must outlive this object unchanged.
 */
#include "tool/trace/reported_file.h"

#include <algorithm>

namespace tool {

namespace {

// Splits at both separators, so "./src\a.cpp" and "src/a.cpp" give the same names; ".." is kept as
// a name.
std::vector<std::string_view> names_of(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    const auto end = std::min(path.find_first_of("/\\", begin), path.size());
    const std::string_view name = path.substr(begin, end - begin);
    if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    begin = end + 1;
  }
  return names;
}

std::size_t common_tail(const std::vector<std::string_view>& a,
                        const std::vector<std::string_view>& b) {
  std::size_t count = 0;
  while (count < a.size() && count < b.size() &&
         a[a.size() - 1 - count] == b[b.size() - 1 - count]) {
    ++count;
  }
  return count;
}

}  // namespace

ReportedFiles::ReportedFiles(const ScanResult& scan, const std::filesystem::path& project_root)
    : root_(project_root.lexically_normal()) {
  for (const FileScan& file : scan.files) {
    const auto names = names_of(file.path);
    if (!names.empty()) {
      by_name_[names.back()].push_back(&file.path);
    }
  }
}

const ReportedFiles::Match& ReportedFiles::match(const std::string& reported) {
  const auto cached = cache_.find(reported);
  if (cached != cache_.end()) {
    return cached->second;
  }
  // Handing out a reference is fine: an unordered_map keeps its elements in place when it grows.
  return cache_.emplace(reported, find(reported)).first->second;
}

ReportedFiles::Match ReportedFiles::find(const std::string& reported) const {
  const auto names = names_of(reported);
  if (names.empty()) {
    return {};
  }
  const auto found = by_name_.find(names.back());
  if (found == by_name_.end()) {
    return {};
  }
  // A path inside the project needs no guess.
  const std::filesystem::path path(reported);
  if (path.is_absolute()) {
    const std::string inside = path.lexically_normal().lexically_relative(root_).generic_string();
    for (const std::string* candidate : found->second) {
      if (*candidate == inside) {
        return {*candidate, {}};
      }
    }
  }
  // Candidates share the last name, so the best run is at least 1 and `tied` ends up non-empty.
  // For "build/src/a.cpp", "src/a.cpp" scores 2 and beats "lib/a.cpp" with 1.
  std::size_t best = 0;
  std::vector<std::string> tied;
  for (const std::string* candidate : found->second) {
    const std::size_t common = common_tail(names, names_of(*candidate));
    if (common > best) {
      best = common;
      tied.clear();
    }
    if (common == best) {
      tied.push_back(*candidate);
    }
  }
  if (tied.size() == 1) {
    return {tied.front(), {}};
  }
  std::sort(tied.begin(), tied.end());
  return {std::nullopt, std::move(tied)};
}

}  // namespace tool
