#include "tool/lex/tags.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "tool/lex/lexing.h"
#include "tool/manifest/requirement_id.h"

namespace tool {

namespace {

using lexing::is_blank;

constexpr std::string_view kArrow = "->";
constexpr std::size_t kMaxShownText = 60;

struct TagStart {
  std::size_t bracket;
  Stage stage;
};

// The "[stage" that ends, maybe followed by blanks, at `arrow`, not reaching before `floor`.
std::optional<TagStart> tag_start(std::string_view text, std::size_t floor, std::size_t arrow) {
  std::size_t word_end = arrow;
  while (word_end > floor && is_blank(text[word_end - 1])) {
    --word_end;
  }
  for (Stage stage : kStages) {
    const std::string_view word = stage_name(stage);
    if (word_end - floor < word.size() + 1) {
      continue;
    }
    const std::size_t word_begin = word_end - word.size();
    if (text[word_begin - 1] == '[' && text.compare(word_begin, word.size(), word) == 0) {
      return TagStart{word_begin - 1, stage};
    }
  }
  return std::nullopt;
}

// Calls `found(arrow)` for each "->" in [begin, end), in order, until it returns true.
// Looks for the '>' with memchr, which the C library runs many bytes at a time: '>' is rarer
// than '-' in most text, and most files hold no arrow after a stage word at all.
template <class Found>
bool for_each_arrow(std::string_view text, std::size_t begin, std::size_t end, Found found) {
  std::size_t pos = begin + 1;
  while (pos < end) {
    const void* hit = std::memchr(text.data() + pos, '>', end - pos);
    if (hit == nullptr) {
      return false;
    }
    const auto head = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (text[head - 1] == '-' && found(head - 1)) {
      return true;
    }
    pos = head + 1;
  }
  return false;
}

// Counts lines up to positions that only move forward.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text)
      : text_(text),
        has_carriage_return_(!text.empty() &&
                             std::memchr(text.data(), '\r', text.size()) != nullptr) {}

  std::size_t line_at(std::size_t target) {
    if (!has_carriage_return_) {
      // Every line ends at a '\n': jump from one to the next.
      while (pos_ < target) {
        const void* found = std::memchr(text_.data() + pos_, '\n', target - pos_);
        if (found == nullptr) {
          pos_ = target;
          break;
        }
        pos_ = static_cast<std::size_t>(static_cast<const char*>(found) - text_.data()) + 1;
        ++line_;
      }
      return line_;
    }
    for (; pos_ < target; ++pos_) {
      const char c = text_[pos_];
      if (c == '\n' || (c == '\r' && (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '\n'))) {
        ++line_;
      }
    }
    return line_;
  }

 private:
  std::string_view text_;
  bool has_carriage_return_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

// The text shown for a malformed tag: up to the first "]" on its line, within `end`.
std::string shown_text(std::string_view text, std::size_t bracket, std::size_t end) {
  // Looking further than can be shown would make a long line of malformed tags quadratic.
  const std::size_t limit = std::min(end, bracket + kMaxShownText + 1);
  const std::size_t line_end = lexing::find_line_end(text.substr(0, limit), bracket);
  const auto close = text.substr(0, line_end).find(']', bracket);
  const std::size_t stop = close == std::string_view::npos ? line_end : close + 1;
  if (stop - bracket > kMaxShownText) {
    return std::string(text.substr(bracket, kMaxShownText)) + "...";
  }
  return std::string(text.substr(bracket, stop - bracket));
}

// Parses the tag-like text at `start` within [.., end): a Tag when it is well-formed,
// otherwise the reason it is not.
std::optional<std::string> parse_tag(std::string_view text, std::size_t end, const TagStart& start,
                                     std::string& id) {
  const std::size_t arrow = start.bracket + 1 + stage_name(start.stage).size();
  if (text.compare(arrow, kArrow.size(), kArrow) != 0) {
    return std::string("no blanks are allowed around \"->\"");
  }
  const std::size_t id_begin = arrow + kArrow.size();
  std::size_t id_end = id_begin;
  while (id_end < end && is_id_char(text[id_end])) {
    ++id_end;
  }
  const bool closed = id_end < end && text[id_end] == ']';
  if (id_end == id_begin) {
    return std::string(id_begin < end && is_blank(text[id_begin])
                           ? "no blanks are allowed around \"->\""
                           : "the requirement id is missing");
  }
  if (!closed) {
    if (id_end >= end || lexing::is_line_end(text[id_end])) {
      return std::string("the closing \"]\" is missing");
    }
    return fmt::format("a requirement id {}", kRequirementIdRule);
  }
  id.assign(text.substr(id_begin, id_end - id_begin));
  return std::nullopt;
}

}  // namespace

bool has_tag_candidate(std::string_view text) {
  return for_each_arrow(text, 0, text.size(),
                        [&](std::size_t arrow) { return tag_start(text, 0, arrow).has_value(); });
}

std::string candidate_carry(std::string_view text) {
  // A candidate is "[", a stage word, blanks and "->". Its unfinished start at the end of
  // the text is either "[stage", blanks and maybe "-", or a piece of "[stage".
  std::size_t end = text.size();
  const bool dash = end > 0 && text[end - 1] == '-';
  end -= dash ? 1 : 0;
  std::size_t word_end = end;
  while (word_end > 0 && is_blank(text[word_end - 1])) {
    --word_end;
  }
  for (Stage stage : kStages) {
    const std::string_view word = stage_name(stage);
    if (word_end > word.size() && text[word_end - word.size() - 1] == '[' &&
        text.substr(word_end - word.size(), word.size()) == word) {
      return fmt::format("[{}{}{}", word, word_end < end ? " " : "", dash ? "-" : "");
    }
  }
  constexpr std::size_t kLongestStart = 5;  // "[impl"
  return std::string(text.substr(text.size() - std::min(text.size(), kLongestStart)));
}

TagScan find_tags(std::string_view text, std::span<const Span> spans) {
  TagScan scan;
  LineCounter lines(text);
  for (const Span& span : spans) {
    for_each_arrow(text, span.begin, span.end, [&](std::size_t arrow) {
      const auto start = tag_start(text, span.begin, arrow);
      if (!start) {
        return false;
      }
      const std::size_t line = lines.line_at(start->bracket);
      std::string id;
      if (auto reason = parse_tag(text, span.end, *start, id)) {
        if (scan.malformed.size() < kListedPerFile) {
          scan.malformed.push_back(
              {line, shown_text(text, start->bracket, span.end), std::move(*reason)});
        } else {
          scan.malformed_unlisted.add(line);
        }
        return false;
      }
      Tag tag{start->stage, std::move(id), line};
      if (scan.tags.empty() || scan.tags.back() != tag) {
        scan.tags.push_back(std::move(tag));
      }
      return false;
    });
  }
  return scan;
}

}  // namespace tool
