/*
 * Renders a diff as Markdown: a heading that names the project and both sides, one summary
 * sentence, then a table for each kind of change that has entries. The cell helpers turn optional
 * values, word pieces, lists and places into strings, which write_row() joins with pipes under the
 * header from write_table_head(). Neither of those two escapes anything, so text is escaped while
 * its cell is built. A row needs as many cells as its header has columns.
 */
#include <fmt/format.h>

#include "tool/report/diff_report.h"
#include "tool/report/markdown_text.h"

namespace tool {

namespace {

// An absent value shows as an emphasised word, which keeps it apart from a value that is present
// but empty.
std::string value_cell(const std::optional<std::string>& value) {
  return value ? markdown_text(*value) : std::string("*none*");
}

// The two pairs of marks are Markdown's strikethrough and bold.
std::string words_cell(const std::vector<WordPiece>& pieces) {
  return marked_words(pieces, {markdown_text, "~~", "~~", "**", "**"});
}

// Additions come before removals: with A added and B removed the cell reads "added A, removed B".
std::string list_cell(const ListChange& change) {
  std::vector<std::string> parts;
  for (const auto& item : change.added) {
    parts.push_back("added " + markdown_text(item));
  }
  for (const auto& item : change.removed) {
    parts.push_back("removed " + markdown_text(item));
  }
  return fmt::format("{}", fmt::join(parts, ", "));
}

// Path and line are joined first and escaped as one string. No places give an empty cell, as when
// a stage only gained evidence.
std::string places_cell(const std::vector<EvidencePlace>& places) {
  std::vector<std::string> parts;
  for (const EvidencePlace& place : places) {
    parts.push_back(markdown_text(fmt::format("{}:{}", place.path, place.line)));
  }
  return fmt::format("{}", fmt::join(parts, ", "));
}

// The blank lines around the heading keep the table apart from the text before it, since Markdown
// could otherwise take it as part of a paragraph.
void write_table_head(std::ostream& out, std::string_view heading,
                      const std::vector<std::string_view>& columns) {
  out << "\n### " << heading << "\n\n|";
  for (const auto column : columns) {
    out << ' ' << column << " |";
  }
  // The delimiter row must have one cell per column or the lines are not read as a table; two
  // columns give "|---|---|".
  out << "\n|";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    out << "---|";
  }
  out << '\n';
}

// An empty string still writes its closing pipe, so later cells stay under their own columns.
void write_row(std::ostream& out, const std::vector<std::string>& cells) {
  out << '|';
  for (const auto& cell : cells) {
    out << ' ' << cell << " |";
  }
  out << '\n';
}

// With no entries not even the heading is written. A requirement without a title gets an empty
// second cell.
void write_entries(std::ostream& out, std::string_view heading,
                   const std::vector<RequirementEntry>& entries) {
  if (entries.empty()) {
    return;
  }
  write_table_head(out, heading, {"Requirement", "Title"});
  for (const RequirementEntry& entry : entries) {
    write_row(out, {markdown_text(entry.id), entry.title ? markdown_text(*entry.title) : ""});
  }
}

void write_changes(std::ostream& out, const std::vector<RequirementChange>& changes) {
  if (changes.empty()) {
    return;
  }
  write_table_head(out, "Changed requirements", {"Requirement", "Field", "Before", "After"});
  for (const RequirementChange& change : changes) {
    const std::string id = markdown_text(change.id);
    for (const FieldChange& field : change.fields) {
      // A word diff holds both versions of the statement in one cell, so Before stays empty.
      // Without word pieces the text is shown like other fields, as whole values before and after.
      if (field.name == "text" && !change.text_words.empty()) {
        write_row(out, {id, "text", "", words_cell(change.text_words)});
      } else {
        write_row(out, {id, field.name, value_cell(field.before), value_cell(field.after)});
      }
    }
    for (const FieldChange& attribute : change.attributes) {
      write_row(out, {id, markdown_text(attribute.name), value_cell(attribute.before),
                      value_cell(attribute.after)});
    }
    if (!change.refines.empty()) {
      write_row(out, {id, "refines", "", list_cell(change.refines)});
    }
    if (!change.required_stages.empty()) {
      // This literal does not pass through markdown_text(), so its underscore is escaped by hand.
      write_row(out, {id, "required\\_stages", "", list_cell(change.required_stages)});
    }
  }
}

void write_states(std::ostream& out, const std::vector<StateChange>& states) {
  if (states.empty()) {
    return;
  }
  // One state with a deep_after is enough to widen the table for all rows, from three columns to
  // five.
  const bool deep = std::any_of(states.begin(), states.end(), [](const StateChange& state) {
    return state.deep_after.has_value();
  });
  if (deep) {
    write_table_head(out, "States",
                     {"Requirement", "Before", "After", "In depth before", "In depth after"});
  } else {
    write_table_head(out, "States", {"Requirement", "Before", "After"});
  }
  for (const StateChange& state : states) {
    std::vector<std::string> cells = {markdown_text(state.id),
                                      std::string(requirement_state_name(state.before)),
                                      std::string(requirement_state_name(state.after))};
    if (deep) {
      // A side with no state in depth still adds an empty cell, which keeps the row at five.
      cells.push_back(state.deep_before ? std::string(requirement_state_name(*state.deep_before))
                                        : "");
      cells.push_back(state.deep_after ? std::string(requirement_state_name(*state.deep_after))
                                       : "");
    }
    write_row(out, cells);
  }
}

}  // namespace

void write_diff_markdown(std::ostream& out, const DiffReport& report) {
  const TraceDiff& diff = report.diff;
  out << fmt::format("## Traceability of {}: {} to {}\n\n", markdown_text(report.project_name),
                     markdown_text(diff_side_label(report.before)),
                     markdown_text(diff_side_label(report.after)));
  // diff_summary() returns nothing when no kind has entries, hence the fixed sentence for an empty
  // diff. The full stop is added after escaping.
  out << (diff.empty() ? "No change to requirements, evidence or states."
                       : markdown_text(diff_summary(diff)) + ".")
      << '\n';
  write_entries(out, "Added requirements", diff.added);
  write_entries(out, "Removed requirements", diff.removed);
  write_changes(out, diff.changed);
  if (!diff.evidence.empty()) {
    write_table_head(out, "Evidence", {"Requirement", "Stage", "Gained", "Lost"});
    for (const EvidenceChange& change : diff.evidence) {
      write_row(out, {markdown_text(change.id), markdown_text(change.stage),
                      places_cell(change.gained), places_cell(change.lost)});
    }
  }
  write_states(out, diff.states);
  if (!diff.suspect.empty()) {
    write_table_head(out, "Suspect links", {"Requirement", "Stage", "Tag"});
    for (const DiffSuspectLink& link : diff.suspect) {
      write_row(out, {markdown_text(link.id), markdown_text(link_role(link)),
                      markdown_text(fmt::format("{}:{}", link.path, link.line))});
    }
  }
}

}  // namespace tool
