/*
 * Converts between a Family and its fixed text name, and joins the names for messages, all from
 * one table, so that parsing, printing and listing cannot disagree about a family's name.
 */
#include "tool/lex/family.h"

#include "tool/base/name_table.h"

namespace tool {

namespace {

constexpr NameTable<Family, 6> kFamilyNames = {{
    {Family::kCLike, "c_like"},
    {Family::kHash, "hash"},
    {Family::kMarkdown, "markdown"},
    {Family::kPython, "python"},
    {Family::kRoff, "roff"},
    {Family::kTla, "tla"},
}};

}  // namespace

std::string_view family_name(Family family) {
  return name_in(kFamilyNames, family, "unknown");
}

std::optional<Family> parse_family(std::string_view name) {
  return value_named(kFamilyNames, name);
}

std::string family_names() {
  return names_in(kFamilyNames);
}

}  // namespace tool
