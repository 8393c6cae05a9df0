#pragma once

// Tags in text that is not an ordinary line comment: Python docstrings, and
// Markdown diagrams whose arrows must not be taken for tags.
namespace scenarios {

void python_docstring_tags_are_scanned();
void markdown_mermaid_arrow_labels_do_not_emit_parse_error();

}  // namespace scenarios
