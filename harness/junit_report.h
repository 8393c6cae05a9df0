#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "harness/console.h"
#include "harness/run_report.h"

namespace harness {

// The report as one JUnit XML document, written when the run ends: a <testsuites>
// with the totals of its one <testsuite> (readers that take them from the root find
// them there; the ignored cases are its `disabled`, the name the Jenkins schema and
// those readers give that count at the root), holding that <testsuite> with the
// counts, the run's time and start, and one
// <testcase> per case that ran, in the order the cases ended, with its real time; a
// failed case has a <failure> with its failure text and a <system-out> with what it
// printed, an ignored case a <skipped/>.
class JunitReport final : public RunReport {
 public:
  explicit JunitReport(Writer& out) : out_(out) {}

  void run_started(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) override;

  void case_started(const Case& /*entry*/) override {}

  void case_slow(const Case& /*entry*/, std::chrono::seconds /*running_for*/) override {}

  void case_finished(CaseResult result) override;
  bool run_finished(std::size_t filtered_out, std::chrono::duration<double> elapsed) override;

 private:
  Writer& out_;
  std::size_t selected_ = 0;
  std::chrono::system_clock::time_point started_;
  std::size_t failed_ = 0;
  std::size_t ignored_ = 0;
  // The <testcase> elements so far.
  std::string cases_;
};

}  // namespace harness
