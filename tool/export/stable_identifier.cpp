#include "tool/export/stable_identifier.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <fmt/format.h>

namespace tool {

std::string stable_identifier(std::string_view kind, std::string_view project,
                              std::string_view key) {
  // NUL separates the parts: no project name or key can shift a boundary, since neither
  // holds a NUL that survives the manifest.
  std::string seed;
  seed.reserve(project.size() + kind.size() + key.size() + 2);
  seed.append(project).push_back('\0');
  seed.append(kind).push_back('\0');
  seed.append(key);
  // XXH3's output is fixed since xxHash 0.8.0: identifiers stay those of earlier exports.
  const XXH128_hash_t hash = XXH3_128bits(seed.data(), seed.size());
  return fmt::format("{}-{:016x}{:016x}", kind, hash.high64, hash.low64);
}

}  // namespace tool
