#include "tool/diff/suspect_links.h"

#include "tool/diff/trace_diff.h"

namespace tool {

std::vector<DiffSuspectLink> find_suspect_links(const DiffSide&, const DiffSide&) {
  return {};
}

}  // namespace tool
