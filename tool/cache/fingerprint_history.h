#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tool/manifest/fingerprint.h"

namespace tool {

// The fields of the fingerprints earlier runs saw, kept beside the cache, so that a stamp of
// an older version can say what changed since ("text, asil"). A few versions per requirement
// are kept, the newest; the file is the project's cache, so its bytes are not trusted: a file
// that does not read as one is no history.
class FingerprintHistory {
 public:
  // The versions kept per requirement id.
  static constexpr std::size_t kVersionsKept = 16;
  // The name of its file in the cache folder.
  static constexpr std::string_view kFileName = "fingerprints";

  FingerprintHistory() = default;

  // The history in `bytes` as encode() writes them; empty for anything else.
  static FingerprintHistory decode(std::string_view bytes);

  std::string encode() const;

  // The fields of the one version whose fingerprint's hex starts with `stamp`; null when no
  // version or more than one does.
  const FingerprintFields* fields_of(std::string_view stamp) const;

  // Keeps `fields` as the version `hex` of requirement `id`, newest; returns whether the
  // history changed.
  bool remember(const std::string& id, const std::string& hex, const FingerprintFields& fields);

 private:
  // By fingerprint hex.
  std::map<std::string, FingerprintFields, std::less<>> fields_;
  // Each id's versions, oldest first.
  std::map<std::string, std::vector<std::string>> versions_;
};

}  // namespace tool
