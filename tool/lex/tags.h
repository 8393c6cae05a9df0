#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool/base/stage.h"
#include "tool/lex/comment_spans.h"

namespace tool {

// A well-formed tag, "[impl->REQ-A-001]".
struct Tag {
  Stage stage;
  std::string id;
  // 1-based; "\n", "\r\n" and a lone "\r" each end a line.
  std::size_t line = 0;
  // 1-based, in characters, of its "[".
  std::size_t column = 0;
  // The requirement's short fingerprint after an "@" ("[impl->REQ-A-001@3f2a9c]"): the
  // version of the requirement the evidence was checked against.
  std::optional<std::string> stamp = std::nullopt;
  // The byte offset of its "[" in the file, for the edits that write its stamp.
  std::size_t offset = 0;

  // The byte offset of its "]": where a stamp is added, right after the one it replaces.
  // `stages` is the table the tag was found with, which spells its stage word.
  std::size_t close_offset(const StageTable& stages) const {
    return offset + 1 + stages.name(stage).size() + 2 + id.size() + (stamp ? 1 + stamp->size() : 0);
  }

  // The same tag on the same line, wherever in it: one piece of evidence.
  bool same_line_as(const Tag& other) const {
    return stage == other.stage && id == other.id && line == other.line;
  }

  // The offset is left out: it follows from the line and column in the tag's file.
  friend bool operator==(const Tag& a, const Tag& b) {
    return a.stage == b.stage && a.id == b.id && a.line == b.line && a.column == b.column &&
           a.stamp == b.stamp;
  }
};

// Text that starts like a tag, "[" and a stage word before "->", but is not one:
// "[impl -> add the tag here]".
struct MalformedTag {
  std::size_t line = 0;
  // 1-based, in characters, of its "[".
  std::size_t column = 0;
  // The text from "[" to the next "]" on its line (shortened when long).
  std::string text;
  // What is wrong, worded for the user.
  std::string reason;
};

// How many findings about one file are listed; the rest are counted, so that a file full
// of tag-like text cannot exhaust memory or bury the report.
inline constexpr std::size_t kListedPerFile = 100;

// Findings counted but not listed.
struct Unlisted {
  std::size_t count = 0;
  // The line of the first, 1-based; 0 while there is none.
  std::size_t first_line = 0;

  void add(std::size_t line) {
    if (count++ == 0) {
      first_line = line;
    }
  }
};

struct TagScan {
  // In text order; a tag repeated anywhere on its line is kept once, where it first stands.
  std::vector<Tag> tags;
  // In text order, at most kListedPerFile.
  std::vector<MalformedTag> malformed;
  // The malformed tags past kListedPerFile.
  Unlisted malformed_unlisted;
};

// Whether `text` holds anything that could be a tag: "->" right after "[" and a word of
// `stages` in any case, blanks allowed between. Much cheaper than lexing; a file without a
// candidate has no tag and no malformed tag.
bool has_tag_candidate(std::string_view text, const StageTable& stages);

// The end of `text` that a tag candidate in the text after it could start with, shortened
// to a few bytes (a run of blanks before "->" counts as one). has_tag_candidate of this
// carry followed by the next text finds every candidate that spans the two, so a large
// file can be searched a block at a time.
std::string candidate_carry(std::string_view text, const StageTable& stages);

// The tags and malformed tags inside `spans` (ascending, as comment_spans gives them), their
// stage words those of `stages`. Text outside the spans, code and string literals, is never
// read for tags.
TagScan find_tags(std::string_view text, std::span<const Span> spans, const StageTable& stages);

}  // namespace tool
