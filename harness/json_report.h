#pragma once

#include <span>
#include <string>
#include <vector>

#include "harness/case.h"
#include "harness/console.h"
#include "harness/run_report.h"

namespace harness {

// How the JSON report is written.
struct JsonStyle {
  // Results carry "exec_time" (--report-time or --ensure-time).
  bool report_time = false;
  // A passing case that printed something carries "stdout" (--show-output).
  bool show_output = false;
};

// The report as one JSON event per line, each written with one write so that lines
// never tear: the run's start, each case's start, slow notice and result, and the
// run's end with the counts.
class JsonReport final : public RunReport {
 public:
  JsonReport(Writer& out, const JsonStyle& style) : out_(out), style_(style) {}

  void run_started(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) override;
  void case_started(const Case& entry) override;
  void case_slow(const Case& entry, std::chrono::seconds running_for) override;
  void case_finished(CaseResult result) override;
  bool run_finished(std::size_t filtered_out, std::chrono::duration<double> elapsed) override;

 private:
  Writer& out_;
  JsonStyle style_;
  std::size_t passed_ = 0;
  std::size_t failed_ = 0;
  std::size_t ignored_ = 0;
};

// The --list output as JSON events: a discovery event, one event per case with the
// position of its function's name, and a completed event with the counts.
void write_json_listing(Writer& out, std::span<const Case> cases);

}  // namespace harness
