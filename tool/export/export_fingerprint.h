#pragma once

#include <optional>
#include <string>

#include "tool/manifest/manifest.h"

namespace tool {

// The fingerprint an export writes beside a requirement (ReqIF's "quillmark.fingerprint",
// LOBSTER's "req ID@FINGERPRINT"), so that a tool importing the file can tell a changed
// requirement: the 32 hex digits of its fingerprint under the newest algorithm, which a stamp
// of evidence checked against it begins with.
std::optional<std::string> export_fingerprint(const Manifest& manifest,
                                              const Requirement& requirement);

}  // namespace tool
