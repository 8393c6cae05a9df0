#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tool/scan/project_files.h"
#include "tool/trace/trace.h"

namespace tool {

// How a check is gated: against an earlier report, and to the files a change touched.
struct GateRequest {
  // The findings of an earlier JSON report (--baseline); nothing without one.
  std::optional<std::vector<Finding>> baseline;
  // The files changed since a revision (--changed-since); nothing for all files.
  std::optional<std::set<std::string, std::less<>>> changed;
  // The files that declare requirements and their links: quillmark.toml and the files
  // [[sources]] names. A change to any of them may bring a missing parent or child of a
  // requirement that another of them declares.
  std::vector<std::string> model_files;
};

// What gating did to a check's findings.
struct GateOutcome {
  // Findings of the baseline still there, so not counted against the run.
  std::size_t known = 0;
  // Findings of the baseline that are gone, in its order.
  std::vector<Finding> fixed;
  // Findings about files left out as no changed file holds them.
  std::size_t outside_change = 0;
};

// The findings of the JSON report in `path`, their stages read by the project's `stages`.
// Throws InvalidArgument naming the file when it cannot be read, is larger than `size_limit`
// bytes or is no report, or when a finding names a stage the project does not have.
std::vector<Finding> read_baseline(const std::filesystem::path& path, const StageTable& stages,
                                   std::uint64_t size_limit = kDefaultFileSizeLimit);

// Narrows `trace.findings` as `request` asks. With changed files, a finding about a file
// (a malformed tag, an undeclared id, an unreadable path, a missing stamp, or a missing
// parent or child or a review not current, about quillmark.toml) stays only when its file
// changed; a missing stage, failed evidence, an unverified stage and a suspect link are
// about the whole tree and always stay. With a baseline, a finding stays only when the
// baseline does not hold it: matched by code, requirement, stage and message (which quotes a
// tag's text), never by line or path, so findings that move stay known. Each baseline
// finding matches at most one.
GateOutcome apply_gate(Trace& trace, const GateRequest& request);

}  // namespace tool
