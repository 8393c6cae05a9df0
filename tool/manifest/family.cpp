/*
 * Translates families to their names and back by walking one table, so both directions agree.
 */
#include "tool/manifest/family.h"

#include <array>

namespace tool {

namespace {

struct FamilyName {
  Family family;
  std::string_view name;
};

constexpr std::array<FamilyName, 5> kFamilyNames = {{
    {Family::kCLike, "c_like"},
    {Family::kHash, "hash"},
    {Family::kMarkdown, "markdown"},
    {Family::kPython, "python"},
    {Family::kTla, "tla"},
}};

}  // namespace

std::string_view family_name(Family family) {
  for (const auto& entry : kFamilyNames) {
    if (entry.family == family) {
      return entry.name;
    }
  }
  // Reached when a family has no row above.
  return "unknown";
}

// The match is exact, case included: "hash" is found, "Hash" gives nothing.
std::optional<Family> parse_family(std::string_view name) {
  for (const auto& entry : kFamilyNames) {
    if (entry.name == name) {
      return entry.family;
    }
  }
  return std::nullopt;
}

// Written out by hand, so a new row in kFamilyNames needs its name added here.
std::string_view family_names() {
  return "c_like, hash, markdown, python, tla";
}

}  // namespace tool
