/*
 * Prints a diff as plain text: a line naming both sides, a section for each kind of change that
 * has entries, and the summary as the last line. Ids, titles, paths and values pass through
 * terminal_text() before signs, brackets or quotes are put around them. Sections are told apart by
 * indentation: headings start at the margin, requirements two spaces in and the fields of a
 * changed requirement four.
 */
#include <fmt/format.h>

#include "tool/report/diff_report.h"
#include "tool/report/terminal_text.h"

namespace tool {

namespace {

// The quotes tell a value that happens to read (none) from an absent one, which is printed without
// them.
std::string quoted_or_none(const std::optional<std::string>& value) {
  return value ? fmt::format("\"{}\"", terminal_text(*value)) : std::string("(none)");
}

// Pieces are joined by single spaces: "must" kept, "log" removed and "store" added give "must
// [-log-] {+store+}".
std::string words_text(const std::vector<WordPiece>& pieces) {
  std::vector<std::string> parts;
  for (const WordPiece& piece : pieces) {
    const std::string text = terminal_text(piece.text);
    switch (piece.edit) {
      case WordEdit::kSame:
        parts.push_back(text);
        break;
      case WordEdit::kRemoved:
        parts.push_back("[-" + text + "-]");
        break;
      case WordEdit::kAdded:
        parts.push_back("{+" + text + "+}");
        break;
    }
  }
  return fmt::format("{}", fmt::join(parts, " "));
}

// Each item carries its own sign, additions first: A added and B removed give "+A -B".
std::string list_text(const ListChange& change) {
  std::vector<std::string> parts;
  for (const auto& item : change.added) {
    parts.push_back("+" + terminal_text(item));
  }
  for (const auto& item : change.removed) {
    parts.push_back("-" + terminal_text(item));
  }
  return fmt::format("{}", fmt::join(parts, " "));
}

// An entry without a title is its id alone, with no trailing spaces.
void write_entries(std::ostream& out, std::string_view heading,
                   const std::vector<RequirementEntry>& entries) {
  if (entries.empty()) {
    return;
  }
  out << heading << ":\n";
  for (const RequirementEntry& entry : entries) {
    out << "  " << terminal_text(entry.id);
    if (entry.title) {
      out << "  " << terminal_text(*entry.title);
    }
    out << '\n';
  }
}

void write_change(std::ostream& out, const RequirementChange& change) {
  out << "  " << terminal_text(change.id) << '\n';
  for (const FieldChange& field : change.fields) {
    // The word diff replaces the pair of quoted values only when there are pieces to show;
    // otherwise the statement is printed whole, before and after.
    if (field.name == "text" && !change.text_words.empty()) {
      out << "    text: " << words_text(change.text_words) << '\n';
    } else {
      out << fmt::format("    {}: {} -> {}\n", field.name, quoted_or_none(field.before),
                         quoted_or_none(field.after));
    }
  }
  for (const FieldChange& attribute : change.attributes) {
    out << fmt::format("    {}: {} -> {}\n", terminal_text(attribute.name),
                       quoted_or_none(attribute.before), quoted_or_none(attribute.after));
  }
  if (!change.refines.empty()) {
    out << "    refines: " << list_text(change.refines) << '\n';
  }
  if (!change.required_stages.empty()) {
    out << "    required_stages: " << list_text(change.required_stages) << '\n';
  }
}

// The sign is repeated on each place, as in "+a.cpp:3 +b.cpp:7". No places give an empty string,
// which write_diff_text() relies on to decide about a separating space.
std::string places_text(std::string_view sign, const std::vector<EvidencePlace>& places) {
  std::vector<std::string> parts;
  for (const EvidencePlace& place : places) {
    parts.push_back(fmt::format("{}{}:{}", sign, terminal_text(place.path), place.line));
  }
  return fmt::format("{}", fmt::join(parts, " "));
}

void write_states(std::ostream& out, const std::vector<StateChange>& states) {
  if (states.empty()) {
    return;
  }
  out << "states:\n";
  for (const StateChange& state : states) {
    out << fmt::format("  {}: {} -> {}", terminal_text(state.id),
                       requirement_state_name(state.before), requirement_state_name(state.after));
    // The states in depth are added only when both sides have one, since the arrow needs two ends.
    if (state.deep_before && state.deep_after) {
      out << fmt::format(" (in depth: {} -> {})", requirement_state_name(*state.deep_before),
                         requirement_state_name(*state.deep_after));
    }
    out << '\n';
  }
}

}  // namespace

void write_diff_text(std::ostream& out, const DiffReport& report) {
  const TraceDiff& diff = report.diff;
  out << fmt::format("diff {} .. {}\n", terminal_text(diff_side_label(report.before)),
                     terminal_text(diff_side_label(report.after)));
  write_entries(out, "added", diff.added);
  write_entries(out, "removed", diff.removed);
  if (!diff.changed.empty()) {
    out << "changed:\n";
    for (const RequirementChange& change : diff.changed) {
      write_change(out, change);
    }
  }
  if (!diff.evidence.empty()) {
    out << "evidence:\n";
    for (const EvidenceChange& change : diff.evidence) {
      std::string places = places_text("+", change.gained);
      const std::string lost = places_text("-", change.lost);
      // The space goes in only between two non-empty halves: "+a.cpp:3" and "-b.cpp:7" become
      // "+a.cpp:3 -b.cpp:7", while a stage that only lost evidence gives "-b.cpp:7" with no
      // leading space.
      places += !places.empty() && !lost.empty() ? " " + lost : lost;
      out << fmt::format("  {} {}: {}\n", terminal_text(change.id), change.stage, places);
    }
  }
  write_states(out, diff.states);
  if (!diff.suspect.empty()) {
    out << "suspect:\n";
    for (const DiffSuspectLink& link : diff.suspect) {
      out << fmt::format("  {} {}: {}:{}\n", terminal_text(link.id), terminal_text(link_role(link)),
                         terminal_text(link.path), link.line);
    }
  }
  // Written even when no section was, so an empty diff still gives two lines: the sides and this
  // sentence. diff_summary() alone would leave the last one blank.
  out << (diff.empty() ? "no change to requirements, evidence or states" : diff_summary(diff))
      << '\n';
}

}  // namespace tool
