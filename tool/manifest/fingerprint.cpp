/*
 * Hashes the fields of a requirement and derives short stamps from the hashes. The fields are
 * gathered by name with their free text normalised, written in one canonical form, and hashed by
 * each known algorithm; a stamp matches when it is a long enough prefix of one of these hashes.
 * Field names, normalisation and canonical form all feed the hash, so a change to one of them
 * alters fingerprints and leaves existing stamps without a match.
 */
#include "tool/manifest/fingerprint.h"

#include <algorithm>
#include <array>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <fmt/format.h>

namespace tool {

namespace {

// Before an attribute's name among the fields, so that an attribute never takes the place of
// a field of the entry.
constexpr std::string_view kAttributePrefix = "attribute.";

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Each field as "name=length:value\n", in name order: no value can pass for another field.
std::string canonical_form(const FingerprintFields& fields) {
  std::string form;
  for (const auto& [name, value] : fields) {
    // The size counts bytes. A title made of "A", a line break and "type=1:x" is written with
    // length 10, so its second line still belongs to the title.
    form += fmt::format("{}={}:{}\n", name, value.size(), value);
  }
  return form;
}

std::string xxh3_128_hex(std::string_view bytes) {
  const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
  // Both halves are padded to 16 digits, which makes the text 32 digits long for every hash.
  // Unpadded, a low half with leading zeros would shift, and different hashes could read the same.
  return fmt::format("{:016x}{:016x}", hash.high64, hash.low64);
}

// The algorithms the tool knows, newest first. A new one goes on top with the next number;
// the old ones stay, so that the stamps written under them still match.
struct Algorithm {
  unsigned number;
  std::string (*hex)(std::string_view canonical);
};

// The order matters: fingerprint_of takes the first entry.
constexpr std::array<Algorithm, 1> kAlgorithms = {{{1, xxh3_128_hex}}};

// Stops at the end of the shorter text: "3fa9" and "3fb0" share 2.
std::size_t common_prefix(std::string_view a, std::string_view b) {
  const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return static_cast<std::size_t>(left - a.begin());
}

}  // namespace

std::string Fingerprint::full() const {
  return fmt::format("{}:{}", algorithm, hex);
}

std::string normalised_text(std::string_view text) {
  // Starts with one empty line, so that lines.back() is valid from the first character on.
  std::vector<std::string> lines(1);
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\r' || c == '\n') {
      // A carriage return with its newline is one break; taken as two, it would add an empty line
      // and change the hash with the line-ending style.
      if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
        ++at;
      }
      lines.emplace_back();
    } else if (is_blank(c)) {
      // A run of spaces and tabs becomes one space, also at the start of a line, so the depth of
      // an indent does not count but its presence does.
      if (lines.back().empty() || lines.back().back() != ' ') {
        lines.back() += ' ';
      }
    } else {
      lines.back() += c;
    }
  }
  for (std::string& line : lines) {
    // One pop is enough, as runs are already single spaces. A line of blanks becomes empty here,
    // so the trimming below sees it as such.
    if (!line.empty() && line.back() == ' ') {
      line.pop_back();
    }
  }
  const auto first = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& line) { return !line.empty(); });
  const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                 [](const std::string& line) { return !line.empty(); });
  std::string joined;
  // The base of the reverse iterator is one past the last line with text. Empty lines at both ends
  // go and those between stay; when no line has text, first is already the end and the result is
  // empty.
  for (auto line = first; line != lines.end() && line < last.base(); ++line) {
    if (line != first) {
      joined += '\n';
    }
    joined += *line;
  }
  return joined;
}

std::map<std::string, std::string, std::less<>> fingerprint_fields(const Manifest& manifest,
                                                                   const Requirement& requirement) {
  std::map<std::string, std::string, std::less<>> fields;
  fields["id"] = requirement.id;
  // A missing title adds no field, so it differs from an empty one.
  if (requirement.title) {
    fields["title"] = normalised_text(*requirement.title);
  }
  if (requirement.text) {
    fields["text"] = normalised_text(*requirement.text);
  }
  if (requirement.type) {
    fields["type"] = *requirement.type;
  }
  for (const AttributeValue& attribute : requirement.attributes) {
    const AttributeDefinition* definition = manifest.find_attribute(attribute.name);
    // An attribute counts unless its definition says otherwise, so one without a definition is
    // hashed too.
    if (definition == nullptr || definition->fingerprint) {
      fields[std::string(kAttributePrefix) + attribute.name] = normalised_text(attribute.value);
    }
  }
  if (!requirement.refines.empty()) {
    std::string parents;
    for (const ParentLink& parent : requirement.refines) {
      // Only the parents' ids count, in the order given: listing the same parents in another order
      // gives another fingerprint.
      parents += parent.id;
      parents += '\n';
    }
    fields["refines"] = std::move(parents);
  }
  return fields;
}

std::vector<std::string> changed_fields(const FingerprintFields& before,
                                        const FingerprintFields& now) {
  std::vector<std::string> names;
  const auto shown = [](std::string_view name) {
    return std::string(name.starts_with(kAttributePrefix) ? name.substr(kAttributePrefix.size())
                                                          : name);
  };
  for (const auto& [name, value] : now) {
    const auto old = before.find(name);
    if (old == before.end() || old->second != value) {
      names.push_back(shown(name));
    }
  }
  for (const auto& [name, value] : before) {
    // The loop above sees only the fields there now; those that are gone are found here.
    if (!now.contains(name)) {
      names.push_back(shown(name));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<Fingerprint> known_fingerprints(const Manifest& manifest,
                                            const Requirement& requirement) {
  const std::string canonical = canonical_form(fingerprint_fields(manifest, requirement));
  std::vector<Fingerprint> known;
  for (const Algorithm& algorithm : kAlgorithms) {
    known.push_back({algorithm.number, algorithm.hex(canonical)});
  }
  return known;
}

Fingerprint fingerprint_of(const Manifest& manifest, const Requirement& requirement) {
  return known_fingerprints(manifest, requirement).front();
}

bool stamp_matches(std::string_view stamp, const std::vector<Fingerprint>& fingerprints) {
  // The length is checked because a very short prefix could match many hashes, and an empty one
  // would match all.
  return stamp.size() >= kShortestStamp &&
         std::any_of(fingerprints.begin(), fingerprints.end(),
                     [&](const Fingerprint& f) { return f.hex.starts_with(stamp); });
}

// known_ and stamps_ both follow the order of manifest.requirements. Only the list of indices is
// sorted, and each stamp is written back through it.
ProjectFingerprints::ProjectFingerprints(const Manifest& manifest) {
  known_.reserve(manifest.requirements.size());
  for (const Requirement& requirement : manifest.requirements) {
    known_.push_back(known_fingerprints(manifest, requirement));
  }
  // Sorted, each fingerprint shares its longest prefix with a neighbour: one more digit than
  // that tells it from every other.
  std::vector<std::size_t> order(known_.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return current(a).hex < current(b).hex; });
  stamps_.resize(known_.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::string& hex = current(order[i]).hex;
    std::size_t shared = 0;
    if (i > 0) {
      shared = std::max(shared, common_prefix(hex, current(order[i - 1]).hex));
    }
    if (i + 1 < order.size()) {
      shared = std::max(shared, common_prefix(hex, current(order[i + 1]).hex));
    }
    // With 3 digits shared with one neighbour and 9 with the other, the stamp has 10, or
    // kShortestStamp if that is more. Equal hashes share every digit, so the length is capped at
    // the whole hash.
    stamps_[order[i]] = hex.substr(0, std::min(hex.size(), std::max(kShortestStamp, shared + 1)));
  }
}

}  // namespace tool
