#pragma once

#include <ostream>
#include <string>

#include "tool/report/report.h"

namespace tool {

// What fingerprints add to the HTML page, when the trace has them (Trace::review: with the
// requirement model or stamps); the page of a project without them holds none of it.

// The header cells of the matrix's columns of versions: "Version", and "Reviewed" once the
// project uses stamps or [review] (TraceReview::in_use); "" without fingerprints.
std::string review_header_cells(const Report& report);

// A requirement's cells under those headers: its short fingerprint, and its review ("current",
// "not current" with the stamp reviewed, or "never").
std::string review_cells(const Report& report, const Requirement& requirement);

// The section of the links whose stamp is not the current fingerprint of the requirement they
// name, those a finding is about: naming a requirement in scope, or of a child in scope. By
// path and line; the section is left out when there is none.
void write_suspect_links(std::ostream& out, const Report& report);

}  // namespace tool
