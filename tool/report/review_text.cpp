/*
 * Turns a trace's review data into text: a suffix for a requirement's row and extra lines for its
 * detail view. Both look the requirement up by id in Trace::review and yield nothing when there is
 * no review or no entry for the id. The detail lines end with the suspect links that have the
 * requirement at either end.
 */
#include "tool/report/review_text.h"

#include <fmt/format.h>

#include "tool/report/terminal_text.h"

namespace tool {

namespace {

std::string reviewed_text(const RequirementReview& review) {
  if (!review.reviewed) {
    return "never";
  }
  return fmt::format("{} ({})", *review.reviewed,
                     review.reviewed_current ? "current" : "not current");
}

// "src/brake.c:12  [impl->SW-1@3f2a9c]" or "quillmark.toml:9  "SW-2" refines it at 3f2a9c".
std::string suspect_line(const Manifest& manifest, const SuspectLink& link,
                         const Requirement& requirement) {
  const std::string place = terminal_text(fmt::format("{}:{}", link.path, link.line));
  // A link without a child comes from a tag, and its stage must then be set, since it is
  // dereferenced unchecked.
  if (!link.child) {
    return fmt::format("  suspect  {}  [{}->{}@{}] (below)\n", place,
                       manifest.stages.name(*link.stage), terminal_text(requirement.id),
                       link.stamp);
  }
  const Requirement& child = manifest.requirements[*link.child];
  // The requirement is itself the child here, so the line names the parent at the link's other
  // end.
  if (child.id == requirement.id) {
    return fmt::format("  suspect  {}  refines \"{}\" at {} (above)\n", place,
                       terminal_text(manifest.requirements[link.requirement].id), link.stamp);
  }
  return fmt::format("  suspect  {}  \"{}\" refines it at {} (below)\n", place,
                     terminal_text(child.id), link.stamp);
}

}  // namespace

std::string review_note(const Requirement& requirement, const Trace& trace) {
  const RequirementReview* review = trace.review ? trace.review->of(requirement.id) : nullptr;
  // A requirement with no `reviewed` at all gets no note; only an outdated one does.
  if (review == nullptr || !review->reviewed || review->reviewed_current) {
    return {};
  }
  return "  unreviewed";
}

void write_review_detail(std::ostream& out, const Manifest& manifest,
                         const Requirement& requirement, const Trace& trace) {
  if (!trace.review) {
    return;
  }
  const RequirementReview* review = trace.review->of(requirement.id);
  if (review == nullptr) {
    return;
  }
  out << fmt::format("  fingerprint  {} (stamp {})\n", review->fingerprint, review->stamp);
  if (trace.review->in_use) {
    out << fmt::format("  reviewed     {}\n", reviewed_text(*review));
  }
  // The id must be in the manifest, as the lookup result is dereferenced unchecked.
  const std::size_t position = manifest.requirement_positions.find(requirement.id)->second;
  for (const SuspectLink& link : trace.review->suspect) {
    // At position 4, a link with requirement 4 and child 7 prints as "below", one with requirement
    // 2 and child 4 as "above". An empty child equals no position, not even 0.
    if (link.requirement == position || link.child == position) {
      out << suspect_line(manifest, link, requirement);
    }
  }
}

}  // namespace tool
