#pragma once

#include <ostream>
#include <string>

#include "tool/manifest/manifest.h"
#include "tool/trace/trace.h"

namespace tool {

// For `trace ID`, with the requirement model or stamps: the requirement's fingerprint and
// review, then each suspect link to it (tags and the refines entries of its children: below)
// and each of its own refines entries whose parent changed since (above), one line each as
// "path:line", so that each can be opened. Writes nothing without Trace::review.
void write_review_detail(std::ostream& out, const Manifest& manifest,
                         const Requirement& requirement, const Trace& trace);

// For a requirement's line in the report: "  unreviewed" when its `reviewed` is not its
// current version, else nothing.
std::string review_note(const Requirement& requirement, const Trace& trace);

}  // namespace tool
