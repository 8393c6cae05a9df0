#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tool {

struct DiffSide;

// A tag that vouched for a requirement as it was, which has changed since.
struct DiffSuspectLink {
  std::string id;
  std::string stage;
  // Project-relative with '/', in the later side.
  std::string path;
  std::size_t line = 0;
};

// The links of the later side that became suspect from one side to the other. A link becomes
// suspect when the requirement it names is no longer the one its tag was written against,
// which only a fingerprint of the requirement on the tag can tell; requirements carry none
// yet, so no link is suspect. Every form of the diff already shows what this returns.
std::vector<DiffSuspectLink> find_suspect_links(const DiffSide& before, const DiffSide& after);

}  // namespace tool
