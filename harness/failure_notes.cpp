/*
 * Keeps labelled facts in a per-thread list and formats them as text. Notes stay until
 * forget_failure_notes() runs on the same thread, so they would otherwise carry over to its next
 * case.
 */
#include "harness/failure_notes.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace harness {

namespace {

struct Note {
  std::string label;
  std::string value;
};

// Per thread: cases on other threads note their own facts at the same time.
std::vector<Note>& notes() {
  thread_local std::vector<Note> noted;
  return noted;
}

}  // namespace

void note_for_failures(std::string_view label, std::string value) {
  std::vector<Note>& noted = notes();
  const auto same = std::ranges::find(noted, label, &Note::label);
  if (same != noted.end()) {
    // A repeated label keeps its first position and takes the new value.
    same->value = std::move(value);
  } else {
    noted.push_back({std::string(label), std::move(value)});
  }
}

std::string failure_notes() {
  std::size_t width = 0;
  for (const Note& note : notes()) {
    width = std::max(width, note.label.size());
  }
  std::string lines;
  for (const Note& note : notes()) {
    // Labels are right-aligned to the longest: beside "name", "id" gets two leading spaces.
    lines += fmt::format("\n{:>{}}: {}", note.label, width, note.value);
  }
  return lines;
}

void forget_failure_notes() {
  notes().clear();
}

}  // namespace harness
