#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tool {

// What became of a run of words from one statement to the other.
enum class WordEdit { kSame, kRemoved, kAdded };

// A run of words with one fate, written with one blank between words.
struct WordPiece {
  WordEdit edit = WordEdit::kSame;
  std::string text;

  friend bool operator==(const WordPiece&, const WordPiece&) = default;
};

// The words of `before` and `after` (split at blanks and line ends, which count for nothing)
// as the fewest removed and added runs between those they share, in order: a removed run
// before the added run that takes its place. Statements so long that the comparison would
// cost more than kWordDiffLimit steps are compared only at their shared first and last words,
// with all between them removed and added.
std::vector<WordPiece> word_diff(std::string_view before, std::string_view after);

// How a form marks a word diff: its escape of project text, and what it writes around a
// removed and an added run.
struct WordMarks {
  std::string (*escape)(std::string_view text);
  std::string_view removed_open;
  std::string_view removed_close;
  std::string_view added_open;
  std::string_view added_close;
};

// The pieces escaped and marked as `marks` says, one blank between them.
std::string marked_words(const std::vector<WordPiece>& pieces, const WordMarks& marks);

// The most steps (words of one statement times words of the other, the shared first and last
// words aside) word_diff takes.
inline constexpr std::size_t kWordDiffLimit = std::size_t{1} << 20;

}  // namespace tool
