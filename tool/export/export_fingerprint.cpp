#include "tool/export/export_fingerprint.h"

namespace tool {

std::optional<std::string> export_fingerprint(const Manifest&, const Requirement&) {
  return std::nullopt;
}

}  // namespace tool
