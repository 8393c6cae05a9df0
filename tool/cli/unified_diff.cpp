#include "tool/cli/unified_diff.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

namespace tool {

namespace {

constexpr std::size_t kContext = 3;

struct Line {
  std::string_view text;
  bool ended = true;
};

std::vector<Line> lines_of(std::string_view text) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto newline = text.find('\n', at);
    if (newline == std::string_view::npos) {
      lines.push_back({text.substr(at), false});
      break;
    }
    lines.push_back({text.substr(at, newline - at), true});
    at = newline + 1;
  }
  return lines;
}

// One line of the old text that edits touch (or, at the end, the place after the last line)
// and the lines the edits make of it.
struct Chunk {
  std::vector<Line> removed;
  std::string replaced;
  // Whole lines put in before the line, which stays as it was: context, not a change.
  bool inserted_before = false;
};

// Every edit puts whole lines in at the line's start.
bool only_inserts_lines(const std::vector<ByteEdit>& edits) {
  return std::all_of(edits.begin(), edits.end(), [](const ByteEdit& edit) {
    return edit.offset == 0 && edit.length == 0 && edit.text.ends_with('\n');
  });
}

void write_line(std::string& out, char mark, const Line& line) {
  out += mark;
  out += line.text;
  out += '\n';
  if (!line.ended) {
    out += "\\ No newline at end of file\n";
  }
}

// "3,4", or "3" for one line, or "2,0" (the line before) for none, as diff(1) writes it.
std::string range(std::size_t first, std::size_t count) {
  if (count == 0) {
    return fmt::format("{},0", first - 1);
  }
  return count == 1 ? fmt::format("{}", first) : fmt::format("{},{}", first, count);
}

}  // namespace

std::string unified_diff(std::string_view path, std::string_view before,
                         const std::vector<ByteEdit>& edits) {
  if (edits.empty()) {
    return {};
  }
  const std::vector<Line> lines = lines_of(before);
  std::vector<std::size_t> starts;
  for (std::size_t at = 0, i = 0; i < lines.size(); ++i) {
    starts.push_back(at);
    at += lines[i].text.size() + (lines[i].ended ? 1 : 0);
  }
  // Each touched line with the edits that fall in it, an edit at a line's first byte in it.
  std::map<std::size_t, std::vector<ByteEdit>> by_line;
  for (const ByteEdit& edit : edits) {
    const auto after = std::upper_bound(starts.begin(), starts.end(), edit.offset);
    std::size_t index = static_cast<std::size_t>(after - starts.begin());
    index = index == 0 ? 0 : index - 1;
    // Past the last line's end: the place after it.
    if (!lines.empty() && index == lines.size() - 1 && lines.back().ended &&
        edit.offset == before.size()) {
      index = lines.size();
    }
    if (lines.empty()) {
      index = 0;
    }
    ByteEdit local = edit;
    local.offset -= index < starts.size() ? starts[index] : before.size();
    by_line[index].push_back(std::move(local));
  }
  std::map<std::size_t, Chunk> chunks;
  for (auto& [index, line_edits] : by_line) {
    Chunk chunk;
    std::string old_text;
    if (index < lines.size()) {
      chunk.removed.push_back(lines[index]);
      old_text = std::string(lines[index].text) + (lines[index].ended ? "\n" : "");
    }
    if (index < lines.size() && only_inserts_lines(line_edits)) {
      chunk.inserted_before = true;
      for (const ByteEdit& edit : line_edits) {
        chunk.replaced += edit.text;
      }
    } else {
      chunk.replaced = apply_edits(old_text, std::move(line_edits));
    }
    chunks.emplace(index, std::move(chunk));
  }

  std::string out = fmt::format("--- a/{}\n+++ b/{}\n", path, path);
  std::ptrdiff_t shift = 0;
  for (auto next = chunks.begin(); next != chunks.end();) {
    const std::size_t first = next->first - std::min(next->first, kContext);
    auto last = next;
    // Changes whose contexts meet share a hunk.
    while (std::next(last) != chunks.end() &&
           std::next(last)->first <= last->first + 2 * kContext + 1) {
      ++last;
    }
    const std::size_t end = std::min(lines.size(), last->first + 1 + kContext);
    std::string body;
    std::ptrdiff_t added = 0;
    for (std::size_t i = first; i < std::max(end, last->first + 1); ++i) {
      const auto chunk = chunks.find(i);
      if (chunk == chunks.end()) {
        if (i < lines.size()) {
          write_line(body, ' ', lines[i]);
        }
        continue;
      }
      const std::vector<Line> made = lines_of(chunk->second.replaced);
      if (chunk->second.inserted_before) {
        for (const Line& line : made) {
          write_line(body, '+', line);
        }
        write_line(body, ' ', chunk->second.removed.front());
        added += static_cast<std::ptrdiff_t>(made.size());
        continue;
      }
      for (const Line& line : chunk->second.removed) {
        write_line(body, '-', line);
      }
      for (const Line& line : made) {
        write_line(body, '+', line);
      }
      added += static_cast<std::ptrdiff_t>(made.size()) -
               static_cast<std::ptrdiff_t>(chunk->second.removed.size());
    }
    const std::size_t old_count = std::min(end, lines.size()) - std::min(first, lines.size());
    const auto new_first = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(first) + shift);
    const auto new_count = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(old_count) + added);
    out += fmt::format("@@ -{} +{} @@\n", range(first + 1, old_count),
                       range(new_first + 1, new_count));
    out += body;
    shift += added;
    next = std::next(last);
  }
  return out;
}

}  // namespace tool
