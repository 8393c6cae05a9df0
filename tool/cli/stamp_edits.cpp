/*
 * Turns review targets into byte edits and splices them into a file's text, without touching the
 * disk. Each kind of link is found at the position that the parser or the scan recorded, and most
 * are compared with the expected spelling before an edit is made. All offsets refer to the
 * unedited text, so the edits of one file must be applied together, in one call. Manifest places
 * that cannot be edited are reported to the caller, whereas tags that do not match are passed over
 * silently.
 */
#include "tool/cli/stamp_edits.h"

#include <algorithm>

#include <fmt/format.h>

#include "tool/base/requirement_id.h"
#include "tool/base/stamp_text.h"

namespace tool {

namespace {

// This and the next constant are the ends of notes, put after a subject such as: refines entry "A"
// of "B".
constexpr std::string_view kUneditable =
    "is written in a way a stamp cannot be written into without touching more (an escape, a "
    "string over lines)";
constexpr std::string_view kImported =
    "comes of a file [[sources]] imports, which review never writes";

// The byte offset of a 1-based line and column (in code points, as toml++ counts them), or
// nothing past the end.
std::optional<std::size_t> offset_of(std::string_view text, std::size_t line, std::size_t column) {
  std::size_t at = 0;
  for (std::size_t row = 1; row < line; ++row) {
    const auto newline = text.find('\n', at);
    if (newline == std::string_view::npos) {
      return std::nullopt;
    }
    at = newline + 1;
  }
  // Each turn steps over one code point: its first byte, then the UTF-8 continuation bytes, whose
  // top two bits are 10. In "é = 1" column 3 is byte 3, since the é takes bytes 0 and 1.
  for (std::size_t counted = 1; counted < column && at < text.size(); ++counted) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
      ++at;
    }
  }
  // The end of the text is refused as well, because plain_string_at reads the byte at the offset
  // without a check.
  return at < text.size() ? std::optional(at) : std::nullopt;
}

// A stamp is current when it begins the full hex, so stamps of different lengths can all be
// current. The minimum length keeps out prefixes so short that they would fit many fingerprints.
bool is_current(std::string_view stamp, const StampTarget& target) {
  return stamp.size() >= kShortestStamp && target.hex.starts_with(stamp);
}

// A one-line TOML string without escapes at `at`: where its contents begin and end.
struct StringSpan {
  std::size_t begin;
  std::size_t end;
};

// Needs `at` to lie inside the text. The span leaves out the quotes: for "REQ-1" with its opening
// quote at byte 10 it is 11 to 16.
std::optional<StringSpan> plain_string_at(std::string_view text, std::size_t at) {
  const char quote = text[at];
  if (quote != '"' && quote != '\'') {
    return std::nullopt;
  }
  // A triple quote opens a multi-line string, whose first line ending is not its text.
  if (text.substr(at, 3) == std::string(3, quote)) {
    return std::nullopt;
  }
  for (std::size_t end = at + 1; end < text.size(); ++end) {
    const char c = text[end];
    if (c == quote) {
      return StringSpan{at + 1, end};
    }
    // With no escape in it, the string's bytes equal its parsed value, so a position in the value
    // is also a position in the file. A backslash is refused in single quotes too, where TOML
    // takes it literally.
    if (c == '\\' || c == '\n' || c == '\r') {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The edit that gives a link's string or tag (an id of `id_size` bytes from `begin`, maybe
// "@stamp" after it, up to `end`) the target's stamp; nothing when its stamp is current.
std::optional<ByteEdit> stamp_edit(std::size_t id_size, std::size_t end, std::size_t begin,
                                   const std::optional<std::string>& old, const StampTarget& target,
                                   bool only_unstamped) {
  // A pure insertion: the closing quote or bracket at `end` moves right and the id stays
  // untouched.
  if (!old) {
    return ByteEdit{end, 0, "@" + target.stamp};
  }
  if (only_unstamped || is_current(*old, target)) {
    return std::nullopt;
  }
  // The 1 steps over the "@", which is kept. With begin 11, a 5-byte id and the old stamp
  // "3f2a9c", 6 bytes at offset 17 are replaced.
  return ByteEdit{begin + id_size + 1, old->size(), target.stamp};
}

// Returns null both for an id the manifest does not declare and for a requirement that is no
// target. The pointer leads into `targets` and is valid only as long as its stamps are not
// changed.
const StampTarget* target_stamp(const Manifest& manifest, const StampTargets& targets,
                                std::string_view id) {
  const auto position = manifest.requirement_positions.find(id);
  if (position == manifest.requirement_positions.end()) {
    return nullptr;
  }
  const auto& stamp = targets.stamps[position->second];
  return stamp ? &*stamp : nullptr;
}

void add_refines_edits(const Manifest& manifest, std::string_view text, const StampTargets& targets,
                       std::vector<ByteEdit>& edits, std::vector<std::string>& left_alone) {
  for (const Requirement& requirement : manifest.requirements) {
    for (const ParentLink& link : requirement.refines) {
      // What counts is the requirement the link points to, not the one that holds the entry: a
      // child's entry receives its parent's stamp.
      const StampTarget* stamp = target_stamp(manifest, targets, link.id);
      if (stamp == nullptr) {
        continue;
      }
      // Its line is one of the file that [[sources]] imports it from, never written.
      if (!requirement.file.empty()) {
        left_alone.push_back(fmt::format("{}:{}: refines entry \"{}\" of \"{}\" {}",
                                         requirement.file, link.line, link.id, requirement.id,
                                         kImported));
        continue;
      }
      const auto at = offset_of(text, link.line, link.column);
      const auto span = at ? plain_string_at(text, *at) : std::nullopt;
      // Rebuilds the entry as the parser read it. If the bytes at its position differ, the offsets
      // computed from the id's length would not hold, so the entry is reported and not edited.
      const std::string expected = link.stamp ? link.id + "@" + *link.stamp : link.id;
      if (!span || text.substr(span->begin, span->end - span->begin) != expected) {
        left_alone.push_back(fmt::format("{}:{}: refines entry \"{}\" of \"{}\" {}", kManifestName,
                                         link.line, link.id, requirement.id, kUneditable));
        continue;
      }
      // No edit means that the stamp is current or that --init must keep it; neither case is worth
      // a note.
      if (auto edit = stamp_edit(link.id.size(), span->end, span->begin, link.stamp, *stamp,
                                 targets.only_unstamped)) {
        edits.push_back(std::move(*edit));
      }
    }
  }
}

// The line after the id's line, for a requirement without `reviewed`: only when nothing but
// blanks and a comment follows the id's string there, and in that line's ending.
std::optional<ByteEdit> added_reviewed(std::string_view text, const Requirement& requirement,
                                       const std::string& stamp) {
  const auto at = offset_of(text, requirement.line, requirement.column);
  const auto span = at ? plain_string_at(text, *at) : std::nullopt;
  if (!span) {
    return std::nullopt;
  }
  // On a last line without a line ending, find returns npos and min turns that into the text's
  // size.
  const std::size_t line_end = std::min(text.find('\n', span->end), text.size());
  const std::size_t line_start =
      text.rfind('\n', *at) == std::string_view::npos ? 0 : text.rfind('\n', *at) + 1;
  std::string_view rest = text.substr(span->end + 1, line_end - span->end - 1);
  // The '\r' belongs to the line ending, so it is taken off before the check for further content
  // and remembered, to give the added line the same ending.
  const bool crlf = rest.ends_with('\r');
  if (crlf) {
    rest.remove_suffix(1);
  }
  // A comment after the id is fine, but a comma or a closing brace means that the entry goes on
  // along this line, where a new line could break it.
  const auto first = rest.find_first_not_of(" \t");
  if (first != std::string_view::npos && rest[first] != '#') {
    return std::nullopt;
  }
  const std::string_view line = text.substr(line_start, *at - line_start);
  // Copies the blanks before the key, so the new line is indented like the id's line.
  const std::string indent(line.substr(0, line.find_first_not_of(" \t")));
  const std::string_view ending = crlf ? "\r\n" : "\n";
  // With no newline at the end of the text, the ending goes before the added line, and the file
  // still ends without one.
  if (line_end == text.size()) {
    return ByteEdit{line_end, 0, fmt::format("{}{}reviewed = \"{}\"", ending, indent, stamp)};
  }
  // Inserts at the start of the next line: if the id's line begins the text and its '\n' is byte
  // 10, the offset is 11.
  return ByteEdit{line_end + 1, 0, fmt::format("{}reviewed = \"{}\"{}", indent, stamp, ending)};
}

void add_reviewed_edits(const Manifest& manifest, std::string_view text,
                        const StampTargets& targets, std::vector<ByteEdit>& edits,
                        std::vector<std::string>& left_alone) {
  for (const Requirement& requirement : manifest.requirements) {
    const StampTarget* stamp = target_stamp(manifest, targets, requirement.id);
    if (stamp == nullptr) {
      continue;
    }
    // Tested before the stamp itself, so a target from an imported file is noted even when its
    // `reviewed` is current.
    if (!requirement.file.empty()) {
      left_alone.push_back(fmt::format("{}:{}: \"reviewed\" of \"{}\" {}", requirement.file,
                                       requirement.line, requirement.id, kImported));
      continue;
    }
    if (!requirement.reviewed) {
      if (auto edit = added_reviewed(text, requirement, stamp->stamp)) {
        edits.push_back(std::move(*edit));
      } else {
        left_alone.push_back(
            fmt::format("{}:{}: \"reviewed\" of \"{}\" cannot be added after its "
                        "id (write reviewed = \"{}\" in its entry)",
                        kManifestName, requirement.line, requirement.id, stamp->stamp));
      }
      continue;
    }
    const ReviewedStamp& reviewed = *requirement.reviewed;
    const auto at = offset_of(text, reviewed.line, reviewed.column);
    const auto span = at ? plain_string_at(text, *at) : std::nullopt;
    if (!span || text.substr(span->begin, span->end - span->begin) != reviewed.stamp) {
      left_alone.push_back(fmt::format("{}:{}: \"reviewed\" of \"{}\" {}", kManifestName,
                                       reviewed.line, requirement.id, kUneditable));
    } else if (!is_current(reviewed.stamp, *stamp)) {
      // Replaces just the value between the quotes. A current stamp reaches neither branch and
      // stays as it is.
      edits.push_back({span->begin, reviewed.stamp.size(), stamp->stamp});
    }
  }
}

}  // namespace

bool path_selected(std::string_view path, const std::optional<std::string>& selected) {
  if (!selected || selected->empty() || *selected == ".") {
    return true;
  }
  std::string_view wanted = *selected;
  // Makes "src/" and "src" select the same files. The size test keeps one character, so "/" is not
  // stripped to nothing.
  while (wanted.size() > 1 && wanted.ends_with('/')) {
    wanted.remove_suffix(1);
  }
  // The byte after the prefix must be a slash, so "src" selects "src/a.cpp" but not "src2/a.cpp";
  // the size test keeps that index in range.
  return path == wanted ||
         (path.starts_with(wanted) && path.size() > wanted.size() && path[wanted.size()] == '/');
}

std::vector<ByteEdit> tag_stamp_edits(const FileScan& file, std::string_view text,
                                      const Manifest& manifest, const StampTargets& targets) {
  std::vector<ByteEdit> edits;
  if (!path_selected(file.path, targets.path)) {
    return edits;
  }
  for (const Tag& tag : file.tags) {
    const StampTarget* stamp = target_stamp(manifest, targets, tag.id);
    if (stamp == nullptr || (targets.stage && *targets.stage != tag.stage)) {
      continue;
    }
    const std::string_view stage = manifest.stages.name(tag.stage);
    // Spells the tag out from its parsed parts, for example [impl->REQ-1@3f2a9c], to be compared
    // with the file byte for byte.
    const std::string written =
        fmt::format("[{}->{}{}]", stage, tag.id, tag.stamp ? "@" + *tag.stamp : "");
    if (text.substr(tag.offset, written.size()) != written) {
      continue;
    }
    // Steps over "[", the stage name and "->": a tag at offset 100 with stage "impl" has its id at
    // 107.
    const std::size_t id_begin = tag.offset + 1 + stage.size() + 2;
    if (auto edit = stamp_edit(tag.id.size(), tag.close_offset(manifest.stages), id_begin,
                               tag.stamp, *stamp, targets.only_unstamped)) {
      edits.push_back(std::move(*edit));
    }
  }
  return edits;
}

std::vector<ByteEdit> manifest_stamp_edits(const Manifest& manifest, std::string_view text,
                                           const StampTargets& targets,
                                           std::vector<std::string>& left_alone) {
  std::vector<ByteEdit> edits;
  if (targets.stage || !path_selected(kManifestName, targets.path)) {
    return edits;
  }
  // The edits are gathered by kind and not by offset; apply_edits sorts them.
  add_refines_edits(manifest, text, targets, edits, left_alone);
  if (targets.reviewed) {
    add_reviewed_edits(manifest, text, targets, edits, left_alone);
  }
  return edits;
}

// Takes the edits by value, so the sorting leaves the caller's list in its own order.
std::string apply_edits(std::string_view text, std::vector<ByteEdit> edits) {
  std::sort(edits.begin(), edits.end(),
            [](const ByteEdit& a, const ByteEdit& b) { return a.offset < b.offset; });
  std::string result;
  result.reserve(text.size() + edits.size() * kLongestStamp);
  std::size_t at = 0;
  for (const ByteEdit& edit : edits) {
    // Copies the untouched bytes between the previous edit and this one. Overlapping edits would
    // make the unsigned subtraction wrap round. For "[a->B]" with "@3f" inserted at 5, this copies
    // "[a->B", and the "]" follows after the loop.
    result.append(text.substr(at, edit.offset - at));
    result += edit.text;
    at = edit.offset + edit.length;
  }
  result.append(text.substr(at));
  return result;
}

}  // namespace tool
