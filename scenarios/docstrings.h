#pragma once

#include "harness/case.h"

// Tags in text that is not an ordinary line comment: Python docstrings, and
// Markdown diagrams whose arrows must not be taken for tags.
namespace scenarios {

extern const harness::Case python_docstring_tags_are_scanned_case;
extern const harness::Case markdown_mermaid_arrow_labels_do_not_emit_parse_error_case;

}  // namespace scenarios
