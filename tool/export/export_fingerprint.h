#pragma once

#include <optional>
#include <string>

#include "tool/manifest/manifest.h"

namespace tool {

// The fingerprint an export writes beside a requirement (ReqIF's "quillmark.fingerprint",
// LOBSTER's "req ID@fingerprint"), so that a tool importing the file can tell a changed
// requirement: nothing until the manifest computes fingerprints, and then every export
// carries them, without other changes to its writers.
std::optional<std::string> export_fingerprint(const Requirement& requirement);

}  // namespace tool
