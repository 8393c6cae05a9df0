/*
 * Lists the later side's suspect links that the earlier side did not already have, by counting the
 * earlier ones per key and cancelling them one for one.
 */
#include "tool/diff/suspect_links.h"

#include <map>
#include <tuple>

#include "tool/diff/trace_diff.h"

namespace tool {

namespace {

// What a suspect link is known by on either side: never its line, which edits above it move.
using LinkKey = std::tuple<std::string, std::string, std::string, std::string, std::string>;

struct SideLink {
  DiffSuspectLink link;
  std::string stamp;

  // The stamp is part of the key, so a link restamped to another outdated value counts as new.
  LinkKey key() const { return {link.id, link.stage, link.child, link.path, stamp}; }
};

std::vector<SideLink> suspect_of(const DiffSide& side) {
  std::vector<SideLink> links;
  // Without a review the side yields no links; on the earlier side that makes all later ones new.
  if (!side.trace.review) {
    return links;
  }
  const Manifest& manifest = side.manifest;
  for (const SuspectLink& suspect : side.trace.review->suspect) {
    DiffSuspectLink link{manifest.requirements[suspect.requirement].id,
                         suspect.stage ? std::string(manifest.stages.name(*suspect.stage)) : "",
                         suspect.path, suspect.line};
    if (suspect.child) {
      link.child = manifest.requirements[*suspect.child].id;
    }
    links.push_back({std::move(link), suspect.stamp});
  }
  return links;
}

}  // namespace

std::string link_role(const DiffSuspectLink& link) {
  return link.child.empty() ? link.stage : "refined by " + link.child;
}

std::vector<DiffSuspectLink> find_suspect_links(const DiffSide& before, const DiffSide& after) {
  // Counts, not a set: two equal keys before and three after leave one link reported, the last in
  // the later side's order.
  std::map<LinkKey, std::size_t> known;
  for (const SideLink& link : suspect_of(before)) {
    ++known[link.key()];
  }
  std::vector<DiffSuspectLink> links;
  for (SideLink& link : suspect_of(after)) {
    const auto found = known.find(link.key());
    if (found != known.end() && found->second > 0) {
      --found->second;
      continue;
    }
    links.push_back(std::move(link.link));
  }
  return links;
}

}  // namespace tool
