#pragma once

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

}  // namespace tool
