#include "support/tool_path.h"

#include <cstdlib>

namespace support {

std::string tool_path() {
  // Read on every call rather than cached: the value is constant for a run, and
  // getenv needs no lock as long as nobody changes the environment meanwhile.
  const char* from_environment = std::getenv("QUILLMARK_TOOL_PATH");
  if (from_environment != nullptr && *from_environment != '\0') {
    return from_environment;
  }
  return QUILLMARK_DEFAULT_TOOL_PATH;
}

}  // namespace support
