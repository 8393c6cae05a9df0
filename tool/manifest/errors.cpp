/*
 * Builds manifest errors whose what() starts with as much of the position as is known.
 */
#include "tool/manifest/errors.h"

#include <fmt/format.h>

namespace tool {

std::string format_position(const SourcePosition& where) {
  if (where.line == 0) {
    return where.path;
  }
  if (where.column == 0) {
    return fmt::format("{}:{}", where.path, where.line);
  }
  return fmt::format("{}:{}:{}", where.path, where.line, where.column);
}

// The base is initialized before the members, so `where` is formatted before it is moved from.
ManifestError::ManifestError(SourcePosition where, const std::string& message)
    : std::runtime_error(fmt::format("{}: {}", format_position(where), message)),
      where_(std::move(where)),
      message_(message) {}

}  // namespace tool
