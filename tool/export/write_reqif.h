#pragma once

#include <ostream>

#include "tool/export/export_input.h"

namespace tool {

// Writes the requirements in scope as one ReqIF 1.2 document, valid against the OMG schema:
// a spec-object type "Requirement" with ReqIF.ForeignID (the id), ReqIF.Name (the title),
// ReqIF.Text (the statement as XHTML), ReqIF.Category (the type), ReqIF.Description (the
// rationale), each declared attribute (an enumeration where values are declared, else a string),
// and the verdict: "quillmark.state" and "quillmark.deepState" (enumerations of the requirement
// states) and an evidence count per stage; a spec-relation of type "refines" from each requirement
// to each parent in scope; one specification whose tree follows `refines`, a requirement with
// several parents under its first one in scope. Identifiers derive from the project's name
// and the ids alone (stable_identifier); the only time written is SOURCE_DATE_EPOCH's, else
// the epoch. Text is passed through xml_safe_text.
void write_reqif(std::ostream& out, const ExportInput& input);

}  // namespace tool
