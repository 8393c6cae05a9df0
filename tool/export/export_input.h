#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tool/manifest/manifest.h"
#include "tool/scan/scan.h"
#include "tool/trace/requirement_state.h"
#include "tool/trace/trace.h"

namespace tool {

// What an export writes from: the requirements in scope as traced, and the scan the trace
// came from (for the columns of tags).
struct ExportInput {
  const Manifest& manifest;
  const Trace& trace;
  const ScanResult& scan;
  // The project's directory name: the files' titles, and the seed of ReqIF's identifiers.
  std::string project_name;
  // SOURCE_DATE_EPOCH's time, the only time a file carries; none when it is unset.
  std::optional<std::chrono::sys_seconds> written_at;
};

// A requirement's verdict as exported: its own and in depth.
struct ExportedStanding {
  RequirementState own = RequirementState::kCovered;
  RequirementState deep = RequirementState::kCovered;
};

// The standing of `requirement` (one of input.trace's): from Trace::standings when the
// manifest has the hierarchy, else its own state twice, since without `refines` nothing lies
// under it.
ExportedStanding exported_standing(const ExportInput& input, const RequirementTrace& requirement);

// The columns of the project's tags, looked up by what a piece of evidence knows of its
// tag: built once, so that an export of many tags in one file takes time in proportion.
class TagColumns {
 public:
  explicit TagColumns(const ScanResult& scan);

  // The column of the tag behind `evidence` of `stage` for `id`; nothing when the scan does
  // not hold it.
  std::optional<std::size_t> column(const Evidence& evidence, Stage stage,
                                    std::string_view id) const;

 private:
  using Key = std::tuple<std::string_view, std::size_t, Stage, std::string_view>;
  std::map<Key, std::size_t> columns_;
};

// The groups of each requirement, by id, in manifest order: built once for all of them.
std::map<std::string_view, std::vector<std::string_view>> groups_by_requirement(
    const Manifest& manifest);

}  // namespace tool
