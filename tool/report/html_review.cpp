/*
 * Renders fingerprint and review data as pieces of the HTML page: matrix cells, and a table of
 * links with outdated stamps. The pieces depend on the trace's optional review, and without it
 * they come out empty. The header and row functions test the same two conditions, review present
 * and in_use, so a change to one needs the same change in the other, or headers and cells no
 * longer line up.
 */
#include "tool/report/html_review.h"

#include <set>
#include <string_view>

#include <fmt/format.h>

#include "tool/report/html_text.h"

namespace tool {

namespace {

std::string reviewed_text(const RequirementReview& review) {
  if (!review.reviewed) {
    return "never";
  }
  return review.reviewed_current ? "current"
                                 : fmt::format("not current ({})", html(*review.reviewed));
}

// The ids in scope, which decide the links listed as the findings do.
std::set<std::string_view> ids_in_scope(const Report& report) {
  // The set holds views of the requirements' own ids, so it must not outlive the report.
  std::set<std::string_view> ids;
  for (const RequirementTrace& requirement : report.trace.requirements) {
    ids.insert(requirement.requirement->id);
  }
  return ids;
}

}  // namespace

std::string review_header_cells(const Report& report) {
  if (!report.trace.review) {
    return "";
  }
  return report.trace.review->in_use
             ? "<th scope=\"col\">Version</th><th scope=\"col\">Reviewed</th>"
             : "<th scope=\"col\">Version</th>";
}

std::string review_cells(const Report& report, const Requirement& requirement) {
  if (!report.trace.review) {
    return "";
  }
  const RequirementReview* review = report.trace.review->of(requirement.id);
  // Every requirement has its review; an empty cell keeps the row's columns all the same.
  std::string cells = review == nullptr
                          ? "<td></td>"
                          : fmt::format("<td title=\"{}\"><code>{}</code></td>",
                                        html(review->fingerprint), html(review->stamp));
  if (report.trace.review->in_use) {
    cells += fmt::format("<td>{}</td>", review == nullptr ? "" : reviewed_text(*review));
  }
  return cells;
}

void write_suspect_links(std::ostream& out, const Report& report) {
  if (!report.trace.review) {
    return;
  }
  const Manifest& manifest = report.manifest;
  const std::set<std::string_view> in_scope = ids_in_scope(report);
  bool opened = false;
  for (const SuspectLink& link : report.trace.review->suspect) {
    const std::string& id = manifest.requirements[link.requirement].id;
    const std::string* child = link.child ? &manifest.requirements[*link.child].id : nullptr;
    // A link counts through either end: one naming A with child B is listed when only B is in
    // scope. Without a child, A alone decides.
    if (!in_scope.contains(id) && (child == nullptr || !in_scope.contains(*child))) {
      continue;
    }
    // The heading waits for the first link that passes the scope test, so links that are all out
    // of scope leave no empty table. The same flag decides the closing tags.
    if (!opened) {
      out << "<section id=\"suspect\"><h2>Suspect links</h2>\n<table><thead><tr>"
             "<th scope=\"col\">Requirement</th><th scope=\"col\">Link</th>"
             "<th scope=\"col\">Stamp</th><th scope=\"col\">Place</th></tr></thead><tbody>\n";
      opened = true;
    }
    // A link without a child must have its stage set, as it is dereferenced unchecked here.
    const std::string role = child != nullptr
                                 ? fmt::format("refined by {}", html(*child))
                                 : fmt::format("{} tag", html(manifest.stages.name(*link.stage)));
    out << fmt::format(
        "<tr><th scope=\"row\">{}</th><td>{}</td><td><code>{}</code></td><td>{}:{}</td></tr>\n",
        html(id), role, html(link.stamp), html(link.path), link.line);
  }
  if (opened) {
    out << "</tbody></table></section>\n";
  }
}

}  // namespace tool
