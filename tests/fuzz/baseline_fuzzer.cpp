// Any bytes as the report that check --baseline reads. Each ends in one of two ways:
// - its findings, each with a line and column from 1 where it has them; gated against
//   themselves, every one of them is known and none is left or fixed;
// - one InvalidArgument whose message starts with "--baseline" and the file's name.
// Anything else thrown, a crash or a sanitizer's report ends the run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "tests/fuzz/scratch_file.h"
#include "tests/fuzz/violated.h"
#include "tool/gate/baseline.h"
#include "tool/manifest/errors.h"

namespace {

void check_findings(const std::vector<tool::Finding>& findings) {
  for (const tool::Finding& finding : findings) {
    fuzz::require(finding.line.value_or(1) >= 1, "a finding's line counts from 1");
    fuzz::require(finding.column.value_or(1) >= 1, "a finding's column counts from 1");
  }
  tool::Trace trace;
  trace.findings = findings;
  const tool::GateOutcome outcome = tool::apply_gate(trace, {findings, std::nullopt, {}});
  fuzz::require(trace.findings.empty(), "a baseline knows its own findings");
  fuzz::require(outcome.known == findings.size() && outcome.fixed.empty(),
                "each of its own findings is known once, none fixed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile baseline("baseline.json");
  baseline.write(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    check_findings(tool::read_baseline(baseline.path(), tool::StageTable()));
  } catch (const tool::InvalidArgument& error) {
    const std::string head = fmt::format("--baseline \"{}\"", baseline.path());
    if (!std::string_view(error.what()).starts_with(head)) {
      fuzz::violated(fmt::format("the error does not start with the file: {}", error.what()));
    }
  }
  return 0;
}
