#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tool/interchange/needs_json.h"
#include "tool/interchange/reqif_document.h"
#include "tool/manifest/manifest.h"

namespace tool {

// The attribute name a ReqIF attribute's long name reads as: lowercase, blanks and every
// character outside the attribute name grammar as '_' ("Initial Risk" reads "initial_risk").
// Nothing when the result does not start with a letter.
std::optional<std::string> imported_attribute_name(std::string_view long_name);

// The requirements of one ReqIF document of the project-relative `file`, its warnings naming
// it `shown` ("x.reqifz!y.reqif" for a file of an archive). Every spec-object of a
// type `source` takes becomes a requirement: id, title and text from the attributes it maps,
// every other attribute an attribute of the requirement, the relations of the types that mean
// refines its parents (the relation's source refines its target), the others kept as related
// links. What cannot be used is a warning: an id outside the id grammar skips its object.
ImportedSource import_reqif(const SourceDeclaration& source, const std::string& file,
                            const ReqifDocument& document, const std::string& shown);

// The requirements of a needs.json: each need's id, title, content, type and status (the
// source's type and status win), its tags as the free-text attribute `tags`, its links as
// parents; with `object_types`, only the needs of those types.
ImportedSource import_needs(const SourceDeclaration& source, const std::string& file,
                            const NeedsFile& needs);

}  // namespace tool
