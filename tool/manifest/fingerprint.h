#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/base/stamp_text.h"
#include "tool/manifest/manifest.h"

namespace tool {

// A requirement's fingerprint under one algorithm: "1:" and 32 lowercase hex digits, where
// "1" names the algorithm. Evidence and child requirements carry a prefix of its hex (a
// stamp) to say which version of the requirement they were checked against.
struct Fingerprint {
  unsigned algorithm = 1;
  // 32 lowercase hex digits.
  std::string hex;

  // "1:3f2a9c...".
  std::string full() const;
};

// A requirement's fields by name, as fingerprint_fields gives them.
using FingerprintFields = std::map<std::string, std::string, std::less<>>;

// The names of the fields that differ between two versions of a requirement, as people read
// them ("text", "asil", "refines"), in name order.
std::vector<std::string> changed_fields(const FingerprintFields& before,
                                        const FingerprintFields& now);

// The fields of a requirement that make its fingerprint, each normalised, by name: "id",
// "title", "text", "type", "refines" (the parents' ids, one per line, in the order written)
// and each attribute whose definition does not opt out. The order of keys in the manifest,
// its comments, the rationale and the stamps of `refines` never enter it.
FingerprintFields fingerprint_fields(const Manifest& manifest, const Requirement& requirement);

// `text` with line ends made "\n", blanks at the end of each line dropped, each run of
// blanks inside a line made one, and blank lines at the start and end dropped: reformatting
// a statement does not change it.
std::string normalised_text(std::string_view text);

// The fingerprint of `requirement` under the newest algorithm the tool knows.
Fingerprint fingerprint_of(const Manifest& manifest, const Requirement& requirement);

// Its fingerprints under every algorithm the tool knows, newest first: a stamp written under
// an older one still matches, so introducing an algorithm never makes every link suspect.
std::vector<Fingerprint> known_fingerprints(const Manifest& manifest,
                                            const Requirement& requirement);

// Whether `stamp` (at least kShortestStamp hex digits) is a prefix of the hex of any of
// `fingerprints`.
bool stamp_matches(std::string_view stamp, const std::vector<Fingerprint>& fingerprints);

// Every requirement's fingerprints and the short form people write: the first
// kShortestStamp hex digits, or more where another requirement's fingerprint begins alike,
// as git abbreviates object names.
class ProjectFingerprints {
 public:
  explicit ProjectFingerprints(const Manifest& manifest);

  // By position in Manifest::requirements.
  const std::vector<Fingerprint>& known(std::size_t position) const { return known_[position]; }

  const Fingerprint& current(std::size_t position) const { return known_[position].front(); }

  // The short form of the current fingerprint, as `quillmark review` writes it.
  const std::string& stamp(std::size_t position) const { return stamps_[position]; }

 private:
  std::vector<std::vector<Fingerprint>> known_;
  std::vector<std::string> stamps_;
};

}  // namespace tool
