#pragma once

#include <optional>
#include <string>

#include "tool/lsp/protocol.h"
#include "tool/lsp/workspace.h"
#include "tool/manifest/errors.h"
#include "tool/manifest/fingerprint.h"
#include "tool/trace/suggest.h"

namespace tool::lsp {

// The diagnostics of project files, one pass over any number of them: they share one
// did-you-mean, whose comparison budget then holds for the whole pass however many undeclared
// ids the project names. The workspace must not change during the pass.
class FileDiagnostics {
 public:
  explicit FileDiagnostics(const Workspace& workspace);

  // The diagnostics of a file from its tags in the index: each malformed tag, each tag
  // naming an undeclared id with the check's did-you-mean (its data holds the id and the
  // suggestion, for the code action), and each tag whose stamp is suspect or missing where
  // [review] requires one (its data holds the current stamp). Unknown ids and stamps wait for
  // a manifest.
  json of(const std::string& path);

  // What the diagnostics of a file's tags come to, told without reading the file: the places
  // of its malformed tags, and of each undeclared id with its did-you-mean. Empty when it has
  // no diagnostics. While a file's tags stay as they are, equal verdicts under two manifests
  // mean equal diagnostics, so a manifest edit need not read the file again.
  std::string verdicts(const TagScan& scan);

 private:
  const Workspace& workspace_;
  std::optional<IdSuggester> suggester_;
  std::optional<ProjectFingerprints> fingerprints_;
};

// The diagnostics of quillmark.toml: its error at its line and column when `error` is given,
// otherwise, once the project has been scanned, each stage a requirement still lacks and each
// parent or child its type's rules ask for and it lacks, on its id line; none about an
// obsolete requirement.
json manifest_diagnostics(const Workspace& workspace, const ManifestError* error, bool scanned);

}  // namespace tool::lsp
