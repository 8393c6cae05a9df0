/*
 * Merges requirements imported from source files into a manifest that already holds its own. The
 * attribute definitions of every source are joined first; only then are the requirements checked,
 * ordered and appended, because the checks and the ordering read the joined definitions. A
 * conflict throws ManifestError, and what was merged before it stays in the manifest, so the
 * manifest is not to be used after a throw.
 */
#include <algorithm>

#include <fmt/format.h>

#include "tool/manifest/manifest_tables.h"

namespace tool {

namespace {

std::string place_of(const Requirement& requirement) {
  // Column 0 stands for "not known", so the position reads as path and line only.
  return format_position({std::string(requirement.declared_in()), requirement.line, 0});
}

std::string listed(const std::vector<std::string>& values) {
  return fmt::format("\"{}\"", fmt::join(values, "\", \""));
}

// An attribute of a source joins the declared ones as though [attributes] declared it; one
// already declared keeps its definition, which must allow what the source gives.
void declare(const ImportedSource& source, const AttributeDefinition& definition,
             Manifest& manifest) {
  // Points into manifest.attributes, which push_back may reallocate; the branch that appends
  // returns without touching it again.
  AttributeDefinition* known = nullptr;
  for (AttributeDefinition& declared : manifest.attributes) {
    if (declared.name == definition.name) {
      known = &declared;
    }
  }
  if (known == nullptr) {
    manifest.attributes.push_back(definition);
    return;
  }
  // Only two value lists can clash; when either side has none, the declared definition stands.
  // Order counts in the comparison, so "a", "b" differs from "b", "a". A definition that an
  // earlier source added is held against later sources in the same way.
  if (known->values && definition.values && known->values != definition.values) {
    throw ManifestError(source.where,
                        fmt::format("attribute \"{}\" of \"{}\" allows {}, where it is declared "
                                    "to allow {} (declare it with the values of the source)",
                                    definition.name, source.file, listed(*definition.values),
                                    listed(*known->values)));
  }
}

void check_values(const Requirement& requirement, const Manifest& manifest) {
  for (const AttributeValue& value : requirement.attributes) {
    const AttributeDefinition* definition = manifest.find_attribute(value.name);
    // An attribute without a definition, or whose definition lists no values, may hold any value.
    if (definition != nullptr && definition->values &&
        std::ranges::find(*definition->values, value.value) == definition->values->end()) {
      throw ManifestError({requirement.file, requirement.line, 0},
                          fmt::format("requirement \"{}\" sets \"{}\" to \"{}\", which it does "
                                      "not allow (allowed values: {})",
                                      requirement.id, value.name, value.value,
                                      fmt::join(*definition->values, ", ")));
    }
  }
}

void check_type(const ImportedSource& source, const Requirement& requirement,
                const Manifest& manifest) {
  // There is nothing to check when the manifest declares no list of types or the requirement has
  // no type.
  if (!manifest.types || !requirement.type ||
      std::ranges::find(*manifest.types, *requirement.type, &RequirementType::name) !=
          manifest.types->end()) {
    return;
  }
  std::vector<std::string> names;
  for (const RequirementType& type : *manifest.types) {
    names.push_back(type.name);
  }
  throw ManifestError(source.where,
                      fmt::format("[[sources]] entry \"{}\" gives undeclared type \"{}\" "
                                  "(declared types: {})",
                                  source.file, *requirement.type, fmt::join(names, ", ")));
}

// The attributes in the order Manifest::attributes holds them, as the manifest's own are.
void sort_attributes(Requirement& requirement, const Manifest& manifest) {
  const auto position = [&](const AttributeValue& value) {
    const auto found =
        std::ranges::find(manifest.attributes, value.name, &AttributeDefinition::name);
    // A name without a definition gets the position past the last one and so sorts behind the
    // declared ones, where the stable sort keeps the given order. With "owner" and "risk" declared
    // in that order, the values risk, owner become owner, risk.
    return found - manifest.attributes.begin();
  };
  std::ranges::stable_sort(requirement.attributes, {}, position);
}

}  // namespace

void add_imported(std::vector<ImportedSource> imported, Manifest& manifest) {
  for (const ImportedSource& source : imported) {
    for (const AttributeDefinition& definition : source.attributes) {
      declare(source, definition, manifest);
    }
  }
  for (ImportedSource& source : imported) {
    // Listed even when the source has no requirements: the editor session compares changed files
    // with this list to know when to reload the manifest.
    manifest.source_files.push_back(source.file);
    for (Requirement& requirement : source.requirements) {
      check_type(source, requirement, manifest);
      sort_attributes(requirement, manifest);
      check_values(requirement, manifest);
      // The position stored is the index that push_back below will give the requirement, so the
      // two must stay in step: with 5 requirements present, the new id maps to 5. For an id
      // already there, emplace changes nothing and returns the earlier entry, which the message
      // uses to name the first place.
      const auto [first, inserted] =
          manifest.requirement_positions.emplace(requirement.id, manifest.requirements.size());
      if (!inserted) {
        throw ManifestError(
            {requirement.file, requirement.line, 0},
            fmt::format("requirement id \"{}\" is declared twice: here and at {}", requirement.id,
                        place_of(manifest.requirements[first->second])));
      }
      manifest.requirements.push_back(std::move(requirement));
    }
    std::move(source.warnings.begin(), source.warnings.end(),
              std::back_inserter(manifest.source_warnings));
  }
}

}  // namespace tool
