#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/base/stage.h"

namespace tool {

// What the stamps of the project say of one requirement.
struct RequirementReview {
  // Its fingerprint in full, "1:" and 32 hex digits.
  std::string fingerprint;
  // The short form `quillmark review` writes, unique in the project.
  std::string stamp;
  // Its `reviewed`, if any.
  std::optional<std::string> reviewed;
  // `reviewed` matches its current fingerprint.
  bool reviewed_current = false;
};

// A link whose stamp is not the current fingerprint of the requirement it names: the
// evidence or the child requirement was checked against another version of it.
struct SuspectLink {
  // The requirement the stamp names, by position in Manifest::requirements.
  std::size_t requirement = 0;
  // For a refines entry, the requirement whose entry it is; nothing for a tag.
  std::optional<std::size_t> child;
  // A tag's stage.
  std::optional<Stage> stage;
  // Project-relative with '/': the tag's file, or quillmark.toml for a refines entry.
  std::string path;
  std::size_t line = 0;
  std::size_t column = 0;
  std::string stamp;
};

// The fingerprints, reviews and suspect links of a trace.
struct TraceReview {
  // By position in Manifest::requirements, in scope or not.
  std::vector<RequirementReview> requirements;
  // The position of each id in `requirements`.
  std::map<std::string, std::size_t, std::less<>> positions;
  // Every suspect link of the project, in scope or not, so that `trace ID` shows those above
  // and below it; by path, then line.
  std::vector<SuspectLink> suspect;
  // The manifest has [review], a `reviewed` or a stamped refines entry, or a tag carries a
  // stamp: reports then say what is reviewed.
  bool in_use = false;

  // The review of requirement `id`, or null.
  const RequirementReview* of(std::string_view id) const {
    const auto found = positions.find(id);
    return found == positions.end() ? nullptr : &requirements[found->second];
  }
};

}  // namespace tool
