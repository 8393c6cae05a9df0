/*
 * Turns the remembered fingerprint fields into JSON and back, and finds them by the start of a
 * hex. Decoding replays the stored versions through remember in file order, so a loaded history
 * keeps the same order and limit as a live one. One map orders the hexes under their ids, the
 * other holds the fields by hex.
 */
#include "tool/cache/fingerprint_history.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "tool/base/json_text.h"
#include "tool/base/stamp_text.h"

namespace tool {

namespace {

// The layout of the file; another one is no history.
constexpr int kFormat = 1;
// A history larger than this is none: a few versions of each of many thousand requirements
// take a few megabytes.
constexpr std::size_t kLargestFile = std::size_t{64} << 20;

}  // namespace

FingerprintHistory FingerprintHistory::decode(std::string_view bytes) {
  FingerprintHistory history;
  if (bytes.empty() || bytes.size() > kLargestFile) {
    return history;
  }
  try {
    const nlohmann::json json = parse_json_text(bytes);
    if (json.at("format").get<int>() != kFormat) {
      return {};
    }
    for (const nlohmann::json& version : json.at("versions")) {
      const std::string id = version.at("id").get<std::string>();
      const std::string hex = version.at("hex").get<std::string>();
      if (hex.size() != kLongestStamp || !is_stamp_text(hex)) {
        // One bad entry empties the whole history, versions already replayed included.
        return {};
      }
      FingerprintFields fields;
      for (const auto& [name, value] : version.at("fields").items()) {
        fields.emplace(name, value.get<std::string>());
      }
      history.remember(id, hex, fields);
    }
  } catch (const JsonTextError&) {
    return {};
  } catch (const nlohmann::json::exception&) {
    return {};
  }
  return history;
}

std::string FingerprintHistory::encode() const {
  nlohmann::json versions = nlohmann::json::array();
  for (const auto& [id, hexes] : versions_) {
    for (const std::string& hex : hexes) {
      versions.push_back({{"id", id}, {"hex", hex}, {"fields", fields_.at(hex)}});
    }
  }
  // Invalid UTF-8 is written as U+FFFD; the default handler would throw.
  return nlohmann::json{{"format", kFormat}, {"versions", std::move(versions)}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const FingerprintFields* FingerprintHistory::fields_of(std::string_view stamp) const {
  if (stamp.size() < kShortestStamp) {
    return nullptr;
  }
  // Keys with a common prefix are neighbours in the sorted map, so this key and the next settle
  // whether the match is unique: 1a2 against 1a2b and 1a2c matches both and gives null.
  const auto first = fields_.lower_bound(stamp);
  if (first == fields_.end() || !first->first.starts_with(stamp)) {
    return nullptr;
  }
  const auto second = std::next(first);
  if (second != fields_.end() && second->first.starts_with(stamp)) {
    return nullptr;
  }
  return &first->second;
}

bool FingerprintHistory::remember(const std::string& id, const std::string& hex,
                                  const FingerprintFields& fields) {
  std::vector<std::string>& kept = versions_[id];
  if (!kept.empty() && kept.back() == hex) {
    return false;
  }
  // A version seen again becomes the newest: a, b, c given a turns into b, c, a.
  std::erase(kept, hex);
  kept.push_back(hex);
  fields_[hex] = fields;
  if (kept.size() > kVersionsKept) {
    // Copied first, since the erase shifts the next hex into the front.
    const std::string dropped = kept.front();
    kept.erase(kept.begin());
    fields_.erase(dropped);
  }
  return true;
}

}  // namespace tool
