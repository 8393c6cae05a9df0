#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "tool/manifest/manifest.h"
#include "tool/trace/trace.h"

namespace tool {

// The positions in Manifest::requirements with every requirement after all that refine it,
// by Manifest::children. Fewer than all when the links hold a cycle (parse_manifest refuses
// one; a manifest rebuilt from reports may not have been checked): those on or above it are
// left out.
std::vector<std::size_t> children_first(const Manifest& manifest);

// Fills Trace::standings from the traces of Trace::requirements and Trace::beyond_scope, one
// per requirement of the manifest, when it uses the model; empties them otherwise. Linear in
// requirements and links, without recursion: a chain of any length is rolled up. An obsolete
// requirement stands "obsolete" in its own and its deep state, is never deep covered, and
// counts for nothing in its parents'. A requirement its type wants refined and nothing
// refines is not covered in depth: what should lie under it is missing.
void stand_requirements(const Manifest& manifest, Trace& trace);

// The standing of `requirement` in `trace`, or null when the trace has none (a manifest
// without the model).
const Standing* standing_of(const Trace& trace, const Manifest& manifest,
                            const Requirement& requirement);

// The rules of [types] on how levels link, read once for a whole manifest.
class HierarchyRules {
 public:
  explicit HierarchyRules(const Manifest& manifest);

  // What the rules of the requirement's type ask of its links and it lacks, in this order:
  // missing_parent when it refines no requirement of a type its type's `refines` lists
  // (unless it is derived), missing_child when no requirement that is not obsolete, of a type
  // its type's `refined_by` lists, refines it. Nothing for an obsolete requirement. Each
  // finding is at the requirement's id in quillmark.toml.
  std::vector<Finding> findings_for(const Requirement& requirement) const;

  // Its type's `refined_by` lists types and no requirement of them that is not obsolete
  // refines it.
  bool lacks_child(const Requirement& requirement) const;

 private:
  const Manifest& manifest_;
  // The first declared requirement of each type, the example a missing_parent message gives.
  std::map<std::string, std::string, std::less<>> first_of_type_;
};

}  // namespace tool
