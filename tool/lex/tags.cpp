#include "tool/lex/tags.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_set>

#include <fmt/format.h>

#include "tool/base/requirement_id.h"
#include "tool/base/stamp_text.h"
#include "tool/lex/lexing.h"

namespace tool {

namespace {

using lex::is_blank;

constexpr std::string_view kArrow = "->";
// "→", which word processors and some editors put in place of "->": a near miss.
constexpr std::string_view kUnicodeArrow = "\xE2\x86\x92";
constexpr std::size_t kMaxShownText = 60;

// A character a stage word can hold in any case: a declared stage's name may have digits and
// '_'. A built-in word is all letters, so a run that holds others names no built-in.
bool is_stage_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// What ends at some place of a text, read backwards: blanks, a run of at most one character
// more than the longest stage word has, blanks, and the "[" before them if there is one.
struct WordBefore {
  // Where the word begins and ends; equal when there is no word.
  std::size_t word_begin;
  std::size_t word_end;
  // Where the blanks before the word begin: the "[" stands right before, if anywhere.
  std::size_t blanks_begin;
  bool bracketed;

  std::string_view word(std::string_view text) const {
    return text.substr(word_begin, word_end - word_begin);
  }
};

WordBefore word_before(std::string_view text, std::size_t floor, std::size_t end,
                       std::size_t longest_word) {
  WordBefore found{end, end, end, false};
  while (found.word_end > floor && is_blank(text[found.word_end - 1])) {
    --found.word_end;
  }
  found.word_begin = found.word_end;
  while (found.word_begin > floor && found.word_end - found.word_begin <= longest_word &&
         is_stage_word_char(text[found.word_begin - 1])) {
    --found.word_begin;
  }
  found.blanks_begin = found.word_begin;
  while (found.blanks_begin > floor && is_blank(text[found.blanks_begin - 1])) {
    --found.blanks_begin;
  }
  found.bracketed = found.blanks_begin > floor && text[found.blanks_begin - 1] == '[';
  return found;
}

// Where a tag or a near miss starts: "[", blanks, a stage word in any case, blanks, and
// the arrow at `arrow`.
struct TagStart {
  std::size_t bracket;
  Stage stage;
  std::size_t word;
  std::size_t arrow;
  std::size_t arrow_size;
};

// The "[stage" that ends, maybe followed by blanks, at the arrow, not reaching before
// `floor`. The stage word may be in any case ("impl", "IMPL", "Impl"): a tag in another case
// is a near miss to report, not text to pass over.
std::optional<TagStart> tag_start(std::string_view text, std::size_t floor, std::size_t arrow,
                                  std::size_t arrow_size, const StageTable& stages) {
  const WordBefore before = word_before(text, floor, arrow, stages.longest_name());
  const auto stage = stages.find_ignoring_case(before.word(text));
  if (!stage || !before.bracketed) {
    return std::nullopt;
  }
  return TagStart{before.blanks_begin - 1, *stage, before.word_begin, arrow, arrow_size};
}

// The next "->" at or after `from` within `end`, or `end`. Looks for the '>' with memchr,
// which the C library runs many bytes at a time: '>' is rarer than '-' in most text.
std::size_t next_ascii_arrow(std::string_view text, std::size_t from, std::size_t end) {
  for (std::size_t pos = from + 1; pos < end;) {
    const void* hit = std::memchr(text.data() + pos, '>', end - pos);
    if (hit == nullptr) {
      return end;
    }
    const auto head = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (text[head - 1] == '-') {
      return head - 1;
    }
    pos = head + 1;
  }
  return end;
}

// The next "→" at or after `from` within `end`, or `end`. Its first byte is rare in most
// text, and memchr finds it as fast as the '>' of "->".
std::size_t next_unicode_arrow(std::string_view text, std::size_t from, std::size_t end) {
  for (std::size_t pos = from; pos < end;) {
    const void* hit = std::memchr(text.data() + pos, kUnicodeArrow[0], end - pos);
    if (hit == nullptr) {
      return end;
    }
    const auto head = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (text.substr(head, std::min(kUnicodeArrow.size(), end - head)) == kUnicodeArrow) {
      return head;
    }
    pos = head + 1;
  }
  return end;
}

// Calls `found(arrow, size)` for each "->" and "→" in [begin, end), in text order, until it
// returns true. Most files hold no arrow after a stage word at all.
template <class Found>
bool for_each_arrow(std::string_view text, std::size_t begin, std::size_t end, Found found) {
  std::size_t ascii = next_ascii_arrow(text, begin, end);
  std::size_t unicode = next_unicode_arrow(text, begin, end);
  while (ascii < end || unicode < end) {
    if (ascii < unicode) {
      if (found(ascii, kArrow.size())) {
        return true;
      }
      ascii = next_ascii_arrow(text, ascii + 1, end);
    } else {
      if (found(unicode, kUnicodeArrow.size())) {
        return true;
      }
      unicode = next_unicode_arrow(text, unicode + kUnicodeArrow.size(), end);
    }
  }
  return false;
}

struct TextPosition {
  std::size_t line;
  std::size_t column;
};

// Counts lines and columns up to positions that only move forward, so that a file of many
// tags on one long line costs one pass. A column counts characters (UTF-8 sequences), not
// bytes, as editors show them.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text)
      : text_(text),
        has_carriage_return_(!text.empty() &&
                             std::memchr(text.data(), '\r', text.size()) != nullptr) {}

  TextPosition position_at(std::size_t target) {
    advance_line(target);
    if (column_pos_ < line_start_) {
      column_pos_ = line_start_;
      column_ = 1;
    }
    for (; column_pos_ < target; ++column_pos_) {
      // Continuation bytes of a UTF-8 sequence add no column.
      const bool continuation = (static_cast<unsigned char>(text_[column_pos_]) & 0xC0) == 0x80;
      column_ += continuation ? 0U : 1U;
    }
    return {line_, column_};
  }

 private:
  void advance_line(std::size_t target) {
    if (!has_carriage_return_) {
      // Every line ends at a '\n': jump from one to the next.
      while (pos_ < target) {
        const void* found = std::memchr(text_.data() + pos_, '\n', target - pos_);
        if (found == nullptr) {
          pos_ = target;
          break;
        }
        pos_ = static_cast<std::size_t>(static_cast<const char*>(found) - text_.data()) + 1;
        line_start_ = pos_;
        ++line_;
      }
      return;
    }
    for (; pos_ < target; ++pos_) {
      const char c = text_[pos_];
      if (c == '\n' || (c == '\r' && (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '\n'))) {
        ++line_;
        line_start_ = pos_ + 1;
      }
    }
  }

  std::string_view text_;
  bool has_carriage_return_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;
  std::size_t column_pos_ = 0;
  std::size_t column_ = 1;
};

// The text shown for a malformed tag: up to the first "]" on its line, within `end`.
std::string shown_text(std::string_view text, std::size_t bracket, std::size_t end) {
  // Looking further than can be shown would make a long line of malformed tags quadratic.
  const std::size_t limit = std::min(end, bracket + kMaxShownText + 1);
  const std::size_t line_end = lex::find_line_end(text.substr(0, limit), bracket);
  const auto close = text.substr(0, line_end).find(']', bracket);
  const std::size_t stop = close == std::string_view::npos ? line_end : close + 1;
  if (stop - bracket > kMaxShownText) {
    return std::string(text.substr(bracket, kMaxShownText)) + "...";
  }
  return std::string(text.substr(bracket, stop - bracket));
}

// The "@3f2a9c]" after a tag's id at `at`: the stamp when it is 6 to 32 lowercase hex digits
// and the "]" follows, otherwise what is wrong.
std::optional<std::string> parse_stamp(std::string_view text, std::size_t end, std::size_t id_begin,
                                       std::size_t at, std::string& id,
                                       std::optional<std::string>& stamp) {
  std::size_t stamp_end = at + 1;
  while (stamp_end < end && stamp_end - at <= kLongestStamp + 1 &&
         std::isalnum(static_cast<unsigned char>(text[stamp_end])) != 0) {
    ++stamp_end;
  }
  const std::string_view written = text.substr(at + 1, stamp_end - at - 1);
  if (!is_stamp_text(written)) {
    return fmt::format(
        "the stamp after \"@\" must be {} to {} lowercase hex digits, as "
        "\"@3f2a9c\" (quillmark review writes it)",
        kShortestStamp, kLongestStamp);
  }
  if (stamp_end >= end || text[stamp_end] != ']') {
    return std::string("the closing \"]\" must follow the stamp");
  }
  id.assign(text.substr(id_begin, at - id_begin));
  stamp.emplace(written);
  return std::nullopt;
}

// Parses the tag-like text at `start` within [.., end): a Tag when it is well-formed,
// otherwise the reason it is not.
std::optional<std::string> parse_tag(std::string_view text, std::size_t end, const TagStart& start,
                                     std::string_view stage, std::string& id,
                                     std::optional<std::string>& stamp) {
  if (start.word != start.bracket + 1) {
    return std::string("no blank is allowed after \"[\"");
  }
  if (text.compare(start.word, stage.size(), stage) != 0) {
    return fmt::format("the stage is written \"{}\"; stage words are lowercase, as in \"{}\"",
                       text.substr(start.word, stage.size()), stage);
  }
  if (start.arrow_size != kArrow.size()) {
    return std::string("the arrow is \"\u2192\"; write \"->\"");
  }
  if (start.arrow != start.word + stage.size()) {
    return std::string("no blanks are allowed around \"->\"");
  }
  const std::size_t id_begin = start.arrow + kArrow.size();
  std::size_t id_end = id_begin;
  while (id_end < end && is_id_char(text[id_end])) {
    ++id_end;
  }
  if (id_end > id_begin && id_end < end && text[id_end] == '@') {
    return parse_stamp(text, end, id_begin, id_end, id, stamp);
  }
  const bool closed = id_end < end && text[id_end] == ']';
  if (id_end == id_begin) {
    return std::string(id_begin < end && is_blank(text[id_begin])
                           ? "no blanks are allowed around \"->\""
                           : "the requirement id is missing");
  }
  if (!closed) {
    std::size_t after_blanks = id_end;
    while (after_blanks < end && is_blank(text[after_blanks])) {
      ++after_blanks;
    }
    if (after_blanks > id_end && after_blanks < end && text[after_blanks] == ']') {
      return std::string("no blank is allowed before \"]\"");
    }
    if (id_end >= end || lex::is_line_end(text[id_end])) {
      return std::string("the closing \"]\" is missing");
    }
    return fmt::format("a requirement id {}", kRequirementIdRule);
  }
  id.assign(text.substr(id_begin, id_end - id_begin));
  return std::nullopt;
}

// The tags met so far on the line being read: a tag written twice on a line is one piece of
// evidence, and one finding when its id is undeclared. A set, not a look back along the line,
// so that a line of many distinct tags costs no more than their number.
class TagsOnLine {
 public:
  // Whether `tag` is new on its line; remembers it.
  bool first_on_line(const Tag& tag) {
    if (tag.line != line_) {
      line_ = tag.line;
      seen_.clear();
    }
    // The stage's value, not its name: the set is of this file's tags, named by one table.
    std::string key(1, static_cast<char>(tag.stage));
    key += "->";
    key += tag.id;
    return seen_.insert(std::move(key)).second;
  }

 private:
  std::size_t line_ = 0;
  std::unordered_set<std::string> seen_;
};

}  // namespace

bool has_tag_candidate(std::string_view text, const StageTable& stages) {
  return for_each_arrow(text, 0, text.size(), [&](std::size_t arrow, std::size_t size) {
    return tag_start(text, 0, arrow, size, stages).has_value();
  });
}

std::string candidate_carry(std::string_view text, const StageTable& stages) {
  // A candidate is "[", blanks, a stage word in any case, blanks and "->" or "→". Its
  // unfinished start at the end of the text is "[", blanks, a stage word or a piece of
  // one, and after a whole word, blanks and a piece of an arrow. Each run of blanks
  // carries over as one blank.
  std::size_t end = text.size();
  std::string_view arrow_piece;
  for (const std::string_view piece :
       {kUnicodeArrow.substr(0, 2), kUnicodeArrow.substr(0, 1), kArrow.substr(0, 1)}) {
    if (text.ends_with(piece)) {
      arrow_piece = piece;
      end -= piece.size();
      break;
    }
  }
  const WordBefore before = word_before(text, 0, end, stages.longest_name());
  const std::string_view word = before.word(text);
  if (before.bracketed) {
    const std::string_view blank_before = before.blanks_begin < before.word_begin ? " " : "";
    const std::string_view blank_after = before.word_end < end ? " " : "";
    if (stages.find_ignoring_case(word)) {
      return fmt::format("[{}{}{}{}", blank_before, word, blank_after, arrow_piece);
    }
    if (blank_after.empty() && arrow_piece.empty() && stages.starts_a_name(word)) {
      return fmt::format("[{}{}", blank_before, word);
    }
  }
  // "[impl" with the four built-ins.
  const std::size_t longest_start = 1 + stages.longest_name();
  return std::string(text.substr(text.size() - std::min(text.size(), longest_start)));
}

TagScan find_tags(std::string_view text, std::span<const Span> spans, const StageTable& stages) {
  TagScan scan;
  LineCounter lines(text);
  TagsOnLine on_line;
  for (const Span& span : spans) {
    for_each_arrow(text, span.begin, span.end, [&](std::size_t arrow, std::size_t size) {
      const auto start = tag_start(text, span.begin, arrow, size, stages);
      if (!start) {
        return false;
      }
      const auto [line, column] = lines.position_at(start->bracket);
      std::string id;
      std::optional<std::string> stamp;
      if (auto reason = parse_tag(text, span.end, *start, stages.name(start->stage), id, stamp)) {
        if (scan.malformed.size() < kListedPerFile) {
          scan.malformed.push_back(
              {line, column, shown_text(text, start->bracket, span.end), std::move(*reason)});
        } else {
          scan.malformed_unlisted.add(line);
        }
        return false;
      }
      Tag tag{start->stage, std::move(id), line, column, std::move(stamp), start->bracket};
      if (on_line.first_on_line(tag)) {
        scan.tags.push_back(std::move(tag));
      }
      return false;
    });
  }
  return scan;
}

}  // namespace tool
