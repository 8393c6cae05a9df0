#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace tool {

// A key of a [[requirements]] entry that the tool itself gives a meaning.
struct RequirementKey {
  std::string_view name;
  // Kept for what the model will read next: no requirement may set it yet, and no attribute
  // may take its name.
  bool reserved = false;
};

// The one list of a requirement's own keys: what a [[requirements]] entry may set besides
// its declared attributes, and the names [attributes] may not take.
inline constexpr std::array<RequirementKey, 10> kRequirementKeys = {{
    {"id"},
    {"title"},
    {"type"},
    {"required_stages"},
    {"text"},
    {"rationale"},
    {"refines"},
    {"derived"},
    {"reviewed"},
    {"fingerprint", true},
}};

// One of kRequirementKeys: no attribute may take the name.
inline bool is_own_key(std::string_view name) {
  return std::ranges::any_of(kRequirementKeys,
                             [&](const RequirementKey& key) { return key.name == name; });
}

// Letters, digits, '_' or '-', starting with a letter: a name that reads the same as a TOML
// key, on the command line (--where asil=B) and in every report.
inline bool is_attribute_name(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return !name.empty() && letter(name.front()) &&
         std::all_of(name.begin(), name.end(), [&](char c) {
           return letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-';
         });
}

}  // namespace tool
