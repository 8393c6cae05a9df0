#pragma once

#include <optional>
#include <string>

#include "tool/manifest/manifest.h"

namespace tool {

// The fingerprint an export writes beside a requirement (ReqIF's "quillmark.fingerprint",
// LOBSTER's "req ID@FINGERPRINT"), so that a tool importing the file can tell a changed
// requirement. Nothing until the manifest computes fingerprints (fingerprint_of of
// tool/manifest/fingerprint.h); then their 32 hex digits, and every export carries them
// without another change to its writers.
std::optional<std::string> export_fingerprint(const Manifest& manifest,
                                              const Requirement& requirement);

}  // namespace tool
