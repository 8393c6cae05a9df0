#pragma once

#include <filesystem>

#include "tool/manifest/extensions.h"
#include "tool/results/test_run.h"
#include "tool/scan/project_files.h"
#include "tool/scan/scan.h"
#include "tool/trace/trace.h"

namespace tool {

// Judges the evidence of `trace` by the test results of `run`, for each stage the manifest's
// stages say is judged by results (unit, int, and the declared stages with judged_by_results).
// Each tag belongs to the test cases TestLinks gives it, the files read as the manifest's
// extensions say; a piece of
// evidence takes the state of its test cases (failed wins, then passed, then skipped; "not
// run" outside any), and a stage with evidence is verified when one of them passed and none
// failed. Adds a failed_evidence finding at each piece of evidence whose test failed, and an
// unverified_stage finding for each required judged stage with evidence of which none
// passed; notes each line of tags with rival owners in ambiguous_tags. Doc and impl evidence
// is never judged, nor is an obsolete requirement. The requirements beyond the scope are
// judged too, for the standings, which are worked out again.
void verify_trace(Trace& trace, TestRun run, const ScanResult& scan, const Manifest& manifest,
                  const ProjectFiles& project);

}  // namespace tool
