#pragma once

#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harness/case.h"
#include "harness/console.h"
#include "harness/options.h"
#include "harness/result.h"
#include "harness/run_report.h"

namespace harness {

// How the console report looks.
struct ConsoleStyle {
  ReportFormat format = ReportFormat::kPretty;
  // Colour the result words: ok green, FAILED red, ignored yellow.
  bool color = false;
  // Cases run one at a time: a pretty line's first half, "test {name} ... ", is
  // written before its case starts, the result word when it ends.
  bool serial = true;
  // Also show what passing cases printed (--show-output).
  bool show_output = false;
  // Pretty: each result word is followed by the case's time, " <0.005s>".
  bool report_time = false;
  // With colour, a time from `warn` on is yellow, from `critical` on red.
  TimeThresholds thresholds = {};
};

// The console report of a run, written as the run goes: the run-start line, a line
// (pretty) or a character (terse) per case, the successes, failures and time-limit
// failures sections and the summary line. Every write can throw FatalError (see
// DescriptorWriter).
class ConsoleReport final : public RunReport {
 public:
  ConsoleReport(Writer& out, const ConsoleStyle& style) : out_(out), style_(style) {}

  // "\nrunning {n} tests\n", or "\nrunning {n} tests (shuffle seed: {seed})\n".
  void run_started(std::size_t selected,
                   std::optional<std::uint64_t> shuffle_seed = std::nullopt) override;

  void case_started(const Case& entry) override;
  void case_slow(const Case& entry, std::chrono::seconds running_for) override;
  void case_finished(CaseResult result) override;

  // Writes the sections and the summary line; true when no case failed.
  bool run_finished(std::size_t filtered_out, std::chrono::duration<double> elapsed) override;

 private:
  void write_pretty_result(const CaseResult& result);
  std::string time_span(std::chrono::nanoseconds duration) const;
  void write_terse_mark(std::string_view mark, Outcome outcome);
  void write_terse_failure(std::string_view name);
  void end_progress_line();
  void write_section(std::string_view heading, const std::vector<CaseResult>& results);

  Writer& out_;
  ConsoleStyle style_;
  std::size_t selected_ = 0;
  std::size_t passed_ = 0;
  std::size_t ignored_ = 0;
  // In the order the cases ended.
  std::vector<CaseResult> successes_;
  std::vector<CaseResult> failures_;
  // Cases that passed but ran past the critical time under --ensure-time.
  std::vector<CaseResult> time_failures_;
  // Pretty: "test {name} ... " is written and waits for its result word.
  bool line_open_ = false;
  // Terse: results shown so far, and marks on the current progress line.
  std::size_t shown_ = 0;
  std::size_t column_ = 0;
};

// The --list output: "{name}: test" per case, then in the pretty form an empty line
// and "{n} tests, 0 benchmarks". Throws FatalError when it cannot be written.
void write_listing(Writer& out, std::span<const Case> cases, ReportFormat format);

}  // namespace harness
