/*
 * Builds the HTML that the requirement model adds to the report page: data attributes and cells
 * for a requirement's row, the attribute filters, and the hierarchy section with its table of
 * levels and its tree. States in depth and levels are looked up through standing_of(), which may
 * return null, so each user of it has a fallback. The ids, data attributes and cell order written
 * here are read by the script in html_page.h, and the state words serve as class names for its
 * styles, so the two must change together.
 */
#include "tool/report/html_model.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tool/report/html_text.h"
#include "tool/report/levels.h"
#include "tool/report/utf8_text.h"
#include "tool/trace/hierarchy.h"

namespace tool {

namespace {

// The name of the row of requirements without a type.
constexpr std::string_view kNoType = "(none)";

// The attributes a requirement sets, as the JSON object the page's filters read.
std::string attributes_json(const Requirement& requirement) {
  // Started as an object so that a requirement without attributes gives {} and not null, in which
  // the script could not look up a name.
  nlohmann::ordered_json set = nlohmann::ordered_json::object();
  for (const AttributeValue& attribute : requirement.attributes) {
    // dump() throws on a string that is not valid UTF-8, so names and values are made valid first.
    set[valid_utf8(attribute.name)] = valid_utf8(attribute.value);
  }
  return set.dump();
}

// The coverage of each level by type, on its own and in depth, with the data the script
// counts it again by.
void write_levels(std::ostream& out, const Report& report) {
  // The script writes its counts into the second to fourth td of a row. Level is a th and Type the
  // first td, so another column before the counts would shift them.
  out << "<table id=\"levels\"><caption>By level</caption><thead><tr>"
         "<th scope=\"col\">Level</th><th scope=\"col\">Type</th>"
         "<th scope=\"col\">Requirements</th><th scope=\"col\">Covered</th>"
         "<th scope=\"col\">Covered in depth</th></tr></thead><tbody>\n";
  for (const LevelCoverage& row : coverage_by_level(report)) {
    // data-type keeps an empty type empty, because the script compares it with the data-type of
    // the requirements' rows; only the visible cell shows kNoType.
    out << fmt::format(
        "<tr data-level=\"{}\" data-type=\"{}\"><th scope=\"row\">{}</th><td>{}</td><td>{}</td>"
        "<td>{}</td><td>{}</td></tr>\n",
        row.level, html(row.type), row.level, html(row.type.empty() ? kNoType : row.type),
        row.requirements, row.covered, row.deep_covered);
  }
  out << "</tbody></table>\n";
}

std::string tree_item(const Report& report, const Requirement& requirement, bool repeated) {
  std::string item = fmt::format("<span class=\"id\">{}</span>", html(requirement.id));
  if (requirement.title) {
    item += " " + html(*requirement.title);
  }
  // Without a standing the item ends after the id and title.
  if (const Standing* standing = standing_of(report.trace, report.manifest, requirement)) {
    const std::string_view own = requirement_state_name(standing->own);
    const std::string_view deep = requirement_state_name(standing->deep_state);
    item += fmt::format(
        ": <span class=\"state {}\">{}</span>, in depth <span class=\"state {}\">{}</span>", own,
        own, deep, deep);
  }
  // A requirement with two parents in scope stands under each; its subtree is shown once.
  return repeated ? item + " (its requirements are listed above)" : item;
}

// The requirements in scope as a tree: those with no parent in scope at the top, each
// requirement's children in scope under it. Walked with a stack of its own, since a chain
// of requirements may be deeper than the call stack.
void write_tree(std::ostream& out, const Report& report) {
  // in_scope and shown are indexed by position in the manifest, while order keeps the sequence of
  // the trace. A traced id that the manifest does not know is skipped.
  const Manifest& manifest = report.manifest;
  std::vector<bool> in_scope(manifest.requirements.size(), false);
  std::vector<std::size_t> order;
  for (const RequirementTrace& traced : report.trace.requirements) {
    const auto found = manifest.requirement_positions.find(traced.requirement->id);
    if (found != manifest.requirement_positions.end()) {
      in_scope[found->second] = true;
      order.push_back(found->second);
    }
  }
  const auto children = [&](std::size_t position) {
    std::vector<std::size_t> shown;
    // The manifest's list of children may be shorter than its list of requirements; a position
    // beyond its end counts as having none.
    if (position < manifest.children.size()) {
      for (const std::size_t child : manifest.children[position]) {
        if (in_scope[child]) {
          shown.push_back(child);
        }
      }
    }
    return shown;
  };
  // The top: in scope order, those none of whose parents is in scope.
  std::vector<std::size_t> top;
  for (const std::size_t position : order) {
    const auto& parents = manifest.requirements[position].refines;
    // A parent that is undeclared or out of scope does not count: if B refines A and only B is in
    // scope, B stands at the top.
    if (std::none_of(parents.begin(), parents.end(), [&](const ParentLink& parent) {
          const auto found = manifest.requirement_positions.find(parent.id);
          return found != manifest.requirement_positions.end() && in_scope[found->second];
        })) {
      top.push_back(position);
    }
  }

  struct Level {
    std::vector<std::size_t> items;
    std::size_t next = 0;
  };

  std::vector<bool> shown(manifest.requirements.size(), false);
  std::vector<Level> stack;
  stack.push_back({std::move(top), 0});
  out << "<ul class=\"tree\">";
  while (!stack.empty()) {
    // This reference is valid only until the stack changes, so the item is read and next moved on
    // before the push at the end of the loop.
    Level& level = stack.back();
    if (level.next == level.items.size()) {
      stack.pop_back();
      // The end of a nested list also closes the item that was left open around it; the outermost
      // list has no such item.
      out << (stack.empty() ? "</ul>\n" : "</ul></li>");
      continue;
    }
    const std::size_t position = level.items[level.next++];
    const bool repeated = shown[position];
    // A requirement met again is treated as a leaf, so each subtree is expanded once and the walk
    // ends. The note about the earlier listing is given only if there are children in scope to
    // refer to.
    auto below = repeated ? std::vector<std::size_t>() : children(position);
    shown[position] = true;
    out << "\n<li>"
        << tree_item(report, manifest.requirements[position],
                     repeated && !children(position).empty());
    if (below.empty()) {
      out << "</li>";
      continue;
    }
    // The item stays open while its children are written. A with the one child B gives li A, ul,
    // li B, and then the ends of B, the inner ul and A.
    out << "<ul>";
    stack.push_back({std::move(below), 0});
  }
}

}  // namespace

// The result starts with a space so that it can follow other attributes in a tag. Without a
// standing the row counts as level 1, with an empty state in depth and not covered. The JSON is
// full of double quotes, so it has to be escaped to fit in a quoted attribute; the browser undoes
// that before the script parses it.
std::string model_row_data(const Report& report, const Requirement& requirement) {
  const Standing* standing = standing_of(report.trace, report.manifest, requirement);
  return fmt::format(
      " data-level=\"{}\" data-deep=\"{}\" data-deep-covered=\"{}\" data-attributes=\"{}\"",
      standing == nullptr ? 1 : standing->level,
      standing == nullptr ? "" : requirement_state_name(standing->deep_state),
      standing != nullptr && standing->deep_covered ? "yes" : "no",
      html(attributes_json(requirement)));
}

// Both cells are written even when the requirement has no statement or attributes, so the row
// keeps its number of columns.
std::string model_row_cells(const Requirement& requirement) {
  std::string cells = fmt::format("<td class=\"statement\">{}</td><td class=\"attributes\">",
                                  html(requirement.text.value_or("")));
  if (!requirement.attributes.empty()) {
    cells += "<ul>";
    for (const AttributeValue& attribute : requirement.attributes) {
      cells += fmt::format("<li>{}: {}</li>", html(attribute.name), html(attribute.value));
    }
    cells += "</ul>";
  }
  return cells + "</td>";
}

// A dash stands for a requirement without a standing. Otherwise counts_as_covered() picks the
// sign, and the state's word is both the text and the class.
std::string deep_state_cell(const Report& report, const Requirement& requirement) {
  const Standing* standing = standing_of(report.trace, report.manifest, requirement);
  if (standing == nullptr) {
    return "<td class=\"none\">&#8211;</td>";
  }
  const std::string_view word = requirement_state_name(standing->deep_state);
  return fmt::format("<td class=\"{}\">{} {}</td>", word,
                     counts_as_covered(standing->deep_state) ? "&#10003;" : "&#10007;", word);
}

void write_attribute_filters(std::ostream& out, const Report& report) {
  for (const AttributeDefinition& definition : report.manifest.attributes) {
    // These are views of strings held by the report, in sorted order and without duplicates.
    std::set<std::string_view> set;
    for (const RequirementTrace& traced : report.trace.requirements) {
      if (const std::string* value = traced.requirement->attribute(definition.name)) {
        set.insert(*value);
      }
    }
    if (set.empty()) {
      continue;
    }
    std::vector<std::string_view> values(set.begin(), set.end());
    // Declared values replace those found, including ones that no requirement in scope sets. With
    // low, mid and high declared and only mid in use, all three are offered in that order; the set
    // then only decides whether the filter appears.
    if (definition.values) {
      values.assign(definition.values->begin(), definition.values->end());
    }
    // The empty value of "any" is what the script takes as no choice for this attribute.
    out << fmt::format(" <label>{} <select data-attribute=\"{}\"><option value=\"\">any</option>",
                       html(definition.name), html(definition.name));
    for (const std::string_view value : values) {
      out << fmt::format("<option>{}</option>", html(value));
    }
    out << "</select></label>";
  }
}

void write_hierarchy(std::ostream& out, const Report& report) {
  out << "<section id=\"hierarchy\"><h2>Hierarchy</h2>\n";
  write_levels(out, report);
  write_tree(out, report);
  out << "</section>\n";
}

}  // namespace tool
