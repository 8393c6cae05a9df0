#pragma once

#include <optional>
#include <ostream>
#include <string_view>

#include "tool/cli/options.h"
#include "tool/manifest/errors.h"
#include "tool/trace/scope.h"
#include "tool/trace/trace.h"

namespace tool {

// Everything a report shows about one run.
struct Report {
  const Options& options;
  const Scope& scope;
  const Trace& trace;
};

// The report as one JSON document: "requirements", "findings", "skipped", "summary" and
// "filter".
void write_json_report(std::ostream& out, const Report& report);

// The report for people: a line per requirement with its stage coverage, the findings as
// "path:line: message" the way compilers print them, a "path: note: ..." line per link not
// followed, and a summary line.
void write_text_report(std::ostream& out, const Report& report);

// The JSON document of a run that failed before it could report:
// {"error": {"kind", "message", "path", "line", "column"}}, position members when known.
// `kind` is "manifest_error" or "invalid_argument".
void write_json_error(std::ostream& out, std::string_view kind, std::string_view message,
                      const SourcePosition* where);

}  // namespace tool
