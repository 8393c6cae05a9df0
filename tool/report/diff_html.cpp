/*
 * Renders a DiffReport as one HTML page written straight to a stream. write_diff_html writes the
 * page head and a summary line, then calls one writer per part of the diff. A writer with nothing
 * to show returns before any output, so its section is left out; otherwise it opens a table with
 * write_table_head, adds its rows and closes with kTableEnd. Text from the report is escaped with
 * html(), or handed to marked_words along with it, as it enters the markup, while headings, column
 * names, state names and the tool version go in as they are.
 */
#include <algorithm>

#include <fmt/format.h>

#include "tool/report/diff_report.h"
#include "tool/report/html_page.h"
#include "tool/report/html_text.h"
#include "tool/report/version.h"

namespace tool {

namespace {

// Removed words struck through and added ones underlined, by a sign as well as by colour.
constexpr std::string_view kDiffStyle =
    "del { background: #fde8e8; color: #8a1010; }\n"
    "ins { background: #e6f4ea; color: #14532d; }\n"
    "td.none { font-style: italic; }\n";

// Returns the whole cell, td element included, so callers must not wrap it in another. An absent
// value reads "none" in italics, while a present but empty string gives an empty cell, which keeps
// the two apart.
std::string value_cell(const std::optional<std::string>& value) {
  return value ? "<td>" + html(*value) + "</td>" : std::string("<td class=\"none\">none</td>");
}

// The pieces go in unescaped: html is handed over as the escaper together with the tags for
// removed and added words.
std::string words_html(const std::vector<WordPiece>& pieces) {
  return marked_words(pieces, {html, "<del>", "</del>", "<ins>", "</ins>"});
}

// Additions come first, whatever order the changes were made in: with A added and B removed, the
// result is A in an ins element, a space, then B in a del element.
std::string list_html(const ListChange& change) {
  std::vector<std::string> parts;
  for (const auto& item : change.added) {
    parts.push_back("<ins>" + html(item) + "</ins>");
  }
  for (const auto& item : change.removed) {
    parts.push_back("<del>" + html(item) + "</del>");
  }
  return fmt::format("{}", fmt::join(parts, " "));
}

// With no places this still yields an empty list element, so an evidence row that only gained
// places keeps its Lost cell.
std::string places_html(const std::vector<EvidencePlace>& places) {
  std::vector<std::string> parts;
  for (const EvidencePlace& place : places) {
    parts.push_back(fmt::format("<li>{}:{}</li>", html(place.path), place.line));
  }
  return fmt::format("<ul>{}</ul>", fmt::join(parts, ""));
}

// Leaves the section, table and tbody open: each call must be followed by the rows and then
// kTableEnd. The id, heading and column names are not escaped here, so pass literals, not text
// from a report.
void write_table_head(std::ostream& out, std::string_view id, std::string_view heading,
                      const std::vector<std::string_view>& columns) {
  out << fmt::format("<section id=\"{}\"><h2>{}</h2>\n<table><thead><tr>", id, heading);
  for (const auto column : columns) {
    out << "<th>" << column << "</th>";
  }
  out << "</tr></thead><tbody>\n";
}

// Closes what write_table_head opened, innermost first; the two must be changed together.
constexpr std::string_view kTableEnd = "</tbody></table></section>\n";

// Serves both the added and the removed table; the id must differ between the calls because it
// becomes the section's id in the page.
void write_entries(std::ostream& out, std::string_view id, std::string_view heading,
                   const std::vector<RequirementEntry>& entries) {
  if (entries.empty()) {
    return;
  }
  write_table_head(out, id, heading, {"Requirement", "Title"});
  for (const RequirementEntry& entry : entries) {
    out << fmt::format("<tr><td>{}</td>{}</tr>\n", html(entry.id), value_cell(entry.title));
  }
  out << kTableEnd;
}

// Writes one row per changed field, attribute or list rather than per requirement, repeating the
// id in each. A requirement with two changed fields and one changed refines list takes three rows.
void write_changes(std::ostream& out, const std::vector<RequirementChange>& changes) {
  if (changes.empty()) {
    return;
  }
  write_table_head(out, "changed", "Changed requirements",
                   {"Requirement", "Field", "Before", "After"});
  for (const RequirementChange& change : changes) {
    const std::string id = html(change.id);
    for (const FieldChange& field : change.fields) {
      // A word-by-word text change is one merged passage, so it spans the Before and After
      // columns. Without word pieces, the text falls to the branch below and shows its two values
      // side by side like other fields.
      if (field.name == "text" && !change.text_words.empty()) {
        out << fmt::format("<tr><td>{}</td><td>text</td><td colspan=\"2\">{}</td></tr>\n", id,
                           words_html(change.text_words));
      } else {
        out << fmt::format("<tr><td>{}</td><td>{}</td>{}{}</tr>\n", id, html(field.name),
                           value_cell(field.before), value_cell(field.after));
      }
    }
    for (const FieldChange& attribute : change.attributes) {
      out << fmt::format("<tr><td>{}</td><td>{}</td>{}{}</tr>\n", id, html(attribute.name),
                         value_cell(attribute.before), value_cell(attribute.after));
    }
    // Pointers let both lists share the loop without being copied. The names are literals, hence
    // no escaping in the row below.
    const std::pair<std::string_view, const ListChange*> lists[] = {
        {"refines", &change.refines}, {"required_stages", &change.required_stages}};
    for (const auto& [name, list] : lists) {
      // An unchanged list would otherwise leave a row with an empty cell.
      if (!list->empty()) {
        out << fmt::format("<tr><td>{}</td><td>{}</td><td colspan=\"2\">{}</td></tr>\n", id, name,
                           list_html(*list));
      }
    }
  }
  out << kTableEnd;
}

void write_evidence(std::ostream& out, const std::vector<EvidenceChange>& changes) {
  if (changes.empty()) {
    return;
  }
  write_table_head(out, "evidence", "Evidence", {"Requirement", "Stage", "Gained", "Lost"});
  for (const EvidenceChange& change : changes) {
    out << fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n", html(change.id),
                       html(change.stage), places_html(change.gained), places_html(change.lost));
  }
  out << kTableEnd;
}

// Gives an empty string for an absent state, so the cell is still written and the columns stay
// aligned.
std::string state_name_or_blank(const std::optional<RequirementState>& state) {
  return state ? std::string(requirement_state_name(*state)) : std::string();
}

void write_states(std::ostream& out, const std::vector<StateChange>& states) {
  if (states.empty()) {
    return;
  }
  // The column count is settled for the whole table before the head is written: one entry with
  // deep_after is enough to give it five columns.
  const bool deep = std::any_of(states.begin(), states.end(), [](const StateChange& state) {
    return state.deep_after.has_value();
  });
  if (deep) {
    write_table_head(out, "states", "States",
                     {"Requirement", "Before", "After", "In depth before", "In depth after"});
  } else {
    write_table_head(out, "states", "States", {"Requirement", "Before", "After"});
  }
  for (const StateChange& state : states) {
    // The state name is both the cell's CSS class and its text, so renaming a state also changes
    // which style rules match it. The row is left open for the in-depth cells.
    out << fmt::format("<tr><td>{}</td><td class=\"{}\">{}</td><td class=\"{}\">{}</td>",
                       html(state.id), requirement_state_name(state.before),
                       requirement_state_name(state.before), requirement_state_name(state.after),
                       requirement_state_name(state.after));
    // Tests the table-wide flag, not this entry, so that each row has as many cells as the head.
    // If one of three entries has in-depth states, the other two can get blank cells here.
    if (deep) {
      out << fmt::format("<td>{}</td><td>{}</td>", state_name_or_blank(state.deep_before),
                         state_name_or_blank(state.deep_after));
    }
    out << "</tr>\n";
  }
  out << kTableEnd;
}

// The Stage column shows what link_role gives for the link rather than link.stage, as a link that
// has a child carries no stage.
void write_suspect(std::ostream& out, const std::vector<DiffSuspectLink>& links) {
  if (links.empty()) {
    return;
  }
  write_table_head(out, "suspect", "Suspect links", {"Requirement", "Stage", "Tag"});
  for (const DiffSuspectLink& link : links) {
    out << fmt::format("<tr><td>{}</td><td>{}</td><td>{}:{}</td></tr>\n", html(link.id),
                       html(link_role(link)), html(link.path), link.line);
  }
  out << kTableEnd;
}

}  // namespace

void write_diff_html(std::ostream& out, const DiffReport& report) {
  const TraceDiff& diff = report.diff;
  // Kept unescaped, since it is escaped at both places of use below; escaping it here as well
  // would turn an ampersand into visible entity text.
  const std::string title =
      fmt::format("Traceability of {}: {} to {}", report.project_name,
                  diff_side_label(report.before), diff_side_label(report.after));
  // The style sheets go in as arguments because their braces would be read as replacement fields
  // inside the format string. kDiffStyle follows kHtmlStyle, so its rules win where both match
  // with equal weight.
  out << fmt::format(
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>{}</title><style>{}{}</style></head><body>\n"
      "<header><h1>{}</h1>\n<p>Written by quillmark {}. {}</p></header>\n<main>\n",
      html(title), kHtmlStyle, kDiffStyle, html(title), tool_version(),
      diff.empty() ? std::string("No change to requirements, evidence or states.")
                   : html(diff_summary(diff)) + ".");
  // The call order is the order of the sections on the page. If all six lists are empty, the main
  // element stays empty and the header's sentence is the page's only statement.
  write_entries(out, "added", "Added requirements", diff.added);
  write_entries(out, "removed", "Removed requirements", diff.removed);
  write_changes(out, diff.changed);
  write_evidence(out, diff.evidence);
  write_states(out, diff.states);
  write_suspect(out, diff.suspect);
  out << "</main></body></html>\n";
}

}  // namespace tool
