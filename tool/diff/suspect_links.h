#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tool {

struct DiffSide;

// A link that vouched for a requirement as it was, which has changed since: a tag, or a
// refines entry of a child requirement.
struct DiffSuspectLink {
  // The requirement the link's stamp names.
  std::string id;
  // A tag's stage; empty for a refines entry.
  std::string stage;
  // Project-relative with '/', in the later side: the tag's file, or quillmark.toml.
  std::string path;
  std::size_t line = 0;
  // For a refines entry, the requirement whose entry it is; empty for a tag.
  std::string child = {};
};

// What the link is, as the diff's forms name it: a tag's stage, or "refined by SW-1" for a
// refines entry.
std::string link_role(const DiffSuspectLink& link);

// The links of the later side that became suspect from one side to the other: those whose
// stamp is not the current fingerprint of the requirement it names there, less those the
// earlier side already held suspect with the same stamp in the same file (a link that only
// moved, or stayed suspect, is no news). In the later side's order, by path and line. None
// where the later side has no fingerprints (a manifest without the requirement model or
// stamps).
std::vector<DiffSuspectLink> find_suspect_links(const DiffSide& before, const DiffSide& after);

}  // namespace tool
