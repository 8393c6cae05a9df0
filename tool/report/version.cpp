/*
 * Returns a macro's text, so the version is fixed at compile time.
 */
#include "tool/report/version.h"

namespace tool {

std::string_view tool_version() {
  return QUILLMARK_VERSION;
}

}  // namespace tool
