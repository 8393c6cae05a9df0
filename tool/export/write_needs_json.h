#pragma once

#include <ostream>

#include "tool/export/export_input.h"

namespace tool {

// Writes the requirements in scope as a sphinx-needs needs.json of one version "": each
// requirement a need with id, title, content (the statement), type (its type, else "req"),
// status (its status attribute, else null), links (its parents in the file), tags (its
// groups), and as extra fields its rationale, its other attributes (by their names, or
// "attribute_NAME" for a name the need's own fields take), "quillmark_state",
// "quillmark_deep_state" and an evidence count per stage ("quillmark_impl_evidence"), each
// declared in the version's needs_schema. "created" only with SOURCE_DATE_EPOCH.
void write_needs_json(std::ostream& out, const ExportInput& input);

}  // namespace tool
