#pragma once

#include <string>

#include "tool/lsp/protocol.h"
#include "tool/lsp/workspace.h"
#include "tool/manifest/errors.h"

namespace tool::lsp {

// The diagnostics of a project file from its tags in the index: each malformed tag, and each
// tag naming an undeclared id with the check's did-you-mean (its data holds the id and the
// suggestion, for the code action). Unknown ids wait for a manifest.
json file_diagnostics(const Workspace& workspace, const std::string& path);

// Whether a file's tags give it any diagnostics: told without reading its text.
bool has_diagnostics(const Workspace& workspace, const TagScan& scan);

// The diagnostics of quillmark.toml: its error at its line and column when `error` is given,
// otherwise, once the project has been scanned, each stage a requirement still lacks, on its
// id line.
json manifest_diagnostics(const Workspace& workspace, const ManifestError* error, bool scanned);

}  // namespace tool::lsp
