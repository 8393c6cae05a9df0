/*
 * Keeps only the hex part of what fingerprint_of computes for the requirement under this manifest.
 */
#include "tool/export/export_fingerprint.h"

#include "tool/manifest/fingerprint.h"

namespace tool {

std::optional<std::string> export_fingerprint(const Manifest& manifest,
                                              const Requirement& requirement) {
  return fingerprint_of(manifest, requirement).hex;
}

}  // namespace tool
