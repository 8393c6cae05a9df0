#include <fmt/format.h>

#include "tool/base/nearest_name.h"
#include "tool/manifest/manifest_tables.h"

namespace tool {

namespace {

// The declared id near `id`, by the rule of nearest_name, or "". Only one lookup is made per
// manifest (the first undeclared parent ends the parse), so it may look at every id.
std::string nearest_declared(const Manifest& manifest, const std::string& id) {
  std::vector<std::string> ids;
  ids.reserve(manifest.requirements.size());
  for (const Requirement& requirement : manifest.requirements) {
    ids.push_back(requirement.id);
  }
  return nearest_name(id, ids);
}

// At the link's place in the file that declares the requirement.
[[noreturn]] void fail_at_link(const ManifestNodes& nodes, const Requirement& requirement,
                               const ParentLink& link, const std::string& message) {
  if (requirement.file.empty()) {
    nodes.fail_at(link.line, link.column, message);
  }
  throw ManifestError({requirement.file, link.line, link.column}, message);
}

// The positions of each requirement's parents, checked against the declared ids.
std::vector<std::vector<std::size_t>> parent_positions(const ManifestNodes& nodes,
                                                       const Manifest& manifest) {
  std::vector<std::vector<std::size_t>> parents(manifest.requirements.size());
  for (std::size_t child = 0; child < manifest.requirements.size(); ++child) {
    const Requirement& requirement = manifest.requirements[child];
    for (const ParentLink& link : requirement.refines) {
      const auto found = manifest.requirement_positions.find(link.id);
      if (found == manifest.requirement_positions.end()) {
        const std::string nearest = nearest_declared(manifest, link.id);
        fail_at_link(nodes, requirement, link,
                     fmt::format("requirement \"{}\" refines undeclared requirement \"{}\"{}",
                                 requirement.id, link.id,
                                 nearest.empty() ? std::string()
                                                 : fmt::format("; did you mean \"{}\"?", nearest)));
      }
      parents[child].push_back(found->second);
    }
  }
  return parents;
}

// A depth-first walk up the refines links from each requirement in manifest order, kept on
// a stack of its own: a chain of 100,000 requirements would overflow the call stack. Each
// requirement and link is visited once. A link back to a requirement still on the walk
// closes a cycle; the error points at that link's entry.
void check_no_cycle(const ManifestNodes& nodes, const Manifest& manifest,
                    const std::vector<std::vector<std::size_t>>& parents) {
  enum class Mark : unsigned char { kUnseen, kOnWalk, kDone };

  struct Step {
    std::size_t requirement;
    std::size_t next_link;
  };

  std::vector<Mark> marks(manifest.requirements.size(), Mark::kUnseen);
  std::vector<Step> walk;
  for (std::size_t start = 0; start < manifest.requirements.size(); ++start) {
    if (marks[start] != Mark::kUnseen) {
      continue;
    }
    marks[start] = Mark::kOnWalk;
    walk.push_back({start, 0});
    while (!walk.empty()) {
      Step& step = walk.back();
      if (step.next_link == parents[step.requirement].size()) {
        marks[step.requirement] = Mark::kDone;
        walk.pop_back();
        continue;
      }
      const std::size_t link = step.next_link++;
      const std::size_t parent = parents[step.requirement][link];
      if (marks[parent] == Mark::kOnWalk) {
        std::vector<std::string_view> cycle;
        auto at = walk.begin();
        while (at->requirement != parent) {
          ++at;
        }
        for (; at != walk.end(); ++at) {
          cycle.push_back(manifest.requirements[at->requirement].id);
        }
        cycle.push_back(manifest.requirements[parent].id);
        const ParentLink& closing = manifest.requirements[step.requirement].refines[link];
        fail_at_link(nodes, manifest.requirements[step.requirement], closing,
                     fmt::format("refines forms a cycle: {}", fmt::join(cycle, " -> ")));
      }
      if (marks[parent] == Mark::kUnseen) {
        marks[parent] = Mark::kOnWalk;
        walk.push_back({parent, 0});
      }
    }
  }
}

}  // namespace

void link_hierarchy(const ManifestNodes& nodes, Manifest& manifest) {
  const std::vector<std::vector<std::size_t>> parents = parent_positions(nodes, manifest);
  check_no_cycle(nodes, manifest, parents);
  manifest.children.assign(manifest.requirements.size(), {});
  // Children in manifest order: each is appended as the outer loop reaches it.
  for (std::size_t child = 0; child < parents.size(); ++child) {
    for (std::size_t parent : parents[child]) {
      manifest.children[parent].push_back(child);
    }
  }
}

}  // namespace tool
