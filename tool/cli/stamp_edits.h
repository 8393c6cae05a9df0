#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/base/stage.h"
#include "tool/manifest/manifest.h"
#include "tool/scan/scan.h"

namespace tool {

// A requirement whose links `quillmark review` stamps: the short fingerprint it writes, and
// the hex a stamp written already must begin to be current.
struct StampTarget {
  std::string stamp;
  std::string hex;
};

// The stamps `quillmark review` writes: for each requirement, by position in
// Manifest::requirements, its target, or nothing when its links are left alone. A stamp that
// is current already is left as it is, however short.
struct StampTargets {
  std::vector<std::optional<StampTarget>> stamps;
  // --init: stamp only the links that carry none; a stamp there already may be suspect, and
  // only a review of its requirement may clear it.
  bool only_unstamped = false;
  // --stage: only tags of this stage (and then nothing in the manifest).
  std::optional<Stage> stage;
  // --path: only this file or the files under this directory (project-relative, '/').
  std::optional<std::string> path;
  // Write `reviewed` of each target too (not with --init).
  bool reviewed = true;
};

// Bytes of a file replaced: `length` bytes at `offset` give way to `text`.
struct ByteEdit {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string text;
};

// Whether `path` is --path `selected` or lies under it; any path without --path.
bool path_selected(std::string_view path, const std::optional<std::string>& selected);

// The edits that stamp the tags of `file` (whose bytes are `text`) naming a target. A tag
// whose bytes at its offset are not the tag (the file changed since it was scanned) is left
// alone. Only the stamp's bytes change: "@3f2a9c" goes in right before the "]" of an
// unstamped tag, or replaces an old stamp.
std::vector<ByteEdit> tag_stamp_edits(const FileScan& file, std::string_view text,
                                      const Manifest& manifest, const StampTargets& targets);

// The edits of quillmark.toml (whose bytes are `text`, as `manifest` was parsed from them):
// the stamps of the refines entries naming a target, inside their strings, and each target's
// `reviewed`, its value replaced or, when it has none, a line `reviewed = "..."` added right
// after its `id` line. An entry or id written in a way these edits cannot keep (an escape,
// a line that goes on after the id) is left alone and named in `left_alone`.
std::vector<ByteEdit> manifest_stamp_edits(const Manifest& manifest, std::string_view text,
                                           const StampTargets& targets,
                                           std::vector<std::string>& left_alone);

// `text` with `edits` (apart from one another) applied.
std::string apply_edits(std::string_view text, std::vector<ByteEdit> edits);

}  // namespace tool
