/*
 * Compares two texts word by word and renders the result with marks. word_diff sets aside the
 * words shared at both ends and hands the middles to diff_middle, which aligns them by a table or,
 * when that would grow too large, lists them whole. Both build one list through append, which
 * keeps neighbouring pieces of different fates.
 */
#include "tool/diff/word_diff.h"

#include <algorithm>

namespace tool {

namespace {

// The words are views into `text` and hold only as long as its characters do; append copies them
// into the pieces.
std::vector<std::string_view> words_of(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\f\v";
  std::vector<std::string_view> words;
  std::size_t begin = text.find_first_not_of(kBlanks);
  while (begin != std::string_view::npos) {
    const auto end = std::min(text.find_first_of(kBlanks, begin), text.size());
    words.push_back(text.substr(begin, end - begin));
    begin = text.find_first_not_of(kBlanks, end);
  }
  return words;
}

// Appends `word` to the last piece when it has the same fate, else as a piece of its own.
void append(std::vector<WordPiece>& pieces, WordEdit edit, std::string_view word) {
  if (!pieces.empty() && pieces.back().edit == edit) {
    pieces.back().text += ' ';
    pieces.back().text += word;
  } else {
    pieces.push_back({edit, std::string(word)});
  }
}

using Words = std::vector<std::string_view>;

// The middle runs by their longest common subsequence, removed words before added ones where
// both fall between the same shared words.
void diff_middle(const Words& a, const Words& b, std::vector<WordPiece>& pieces) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // The bound caps the table's memory as well as the time: 1024 by 1024 words still get a table,
  // 1025 by 1024 do not.
  if (n * m > kWordDiffLimit) {
    for (const auto word : a) {
      append(pieces, WordEdit::kRemoved, word);
    }
    for (const auto word : b) {
      append(pieces, WordEdit::kAdded, word);
    }
    return;
  }
  // common[i][j]: the longest common subsequence of a[i..] and b[j..].
  std::vector<std::size_t> common((n + 1) * (m + 1), 0);
  const auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
  // Filled from the ends backwards, since each cell needs those after it; the extra row and column
  // stay 0 for a side that has run out.
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      common[at(i, j)] = a[i] == b[j] ? common[at(i + 1, j + 1)] + 1
                                      : std::max(common[at(i + 1, j)], common[at(i, j + 1)]);
    }
  }
  std::size_t i = 0;
  std::size_t j = 0;
  // Ties go to removal, which puts a removed word before its replacement. For "x y" against "y z",
  // common[1][0] is 1 and common[0][1] is 0, so x is removed, then y is shared and z added.
  // Testing j == m first keeps j + 1 inside the row.
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      append(pieces, WordEdit::kSame, a[i++]);
      ++j;
    } else if (i < n && (j == m || common[at(i + 1, j)] >= common[at(i, j + 1)])) {
      append(pieces, WordEdit::kRemoved, a[i++]);
    } else {
      append(pieces, WordEdit::kAdded, b[j++]);
    }
  }
}

}  // namespace

std::vector<WordPiece> word_diff(std::string_view before, std::string_view after) {
  const Words a = words_of(before);
  const Words b = words_of(after);
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) {
    ++head;
  }
  // Bounded by what the head left, so that no word counts twice: "a b a" against "a" has head 1
  // and tail 0, giving "a" shared and "b a" removed.
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
    ++tail;
  }
  std::vector<WordPiece> pieces;
  for (std::size_t k = 0; k < head; ++k) {
    append(pieces, WordEdit::kSame, a[k]);
  }
  diff_middle(Words(a.begin() + static_cast<std::ptrdiff_t>(head),
                    a.end() - static_cast<std::ptrdiff_t>(tail)),
              Words(b.begin() + static_cast<std::ptrdiff_t>(head),
                    b.end() - static_cast<std::ptrdiff_t>(tail)),
              pieces);
  for (std::size_t k = a.size() - tail; k < a.size(); ++k) {
    append(pieces, WordEdit::kSame, a[k]);
  }
  return pieces;
}

std::string marked_words(const std::vector<WordPiece>& pieces, const WordMarks& marks) {
  std::string marked;
  for (const WordPiece& piece : pieces) {
    if (!marked.empty()) {
      marked += ' ';
    }
    // Escaped before the marks go round it, so that the marks themselves are written as they are.
    const std::string text = marks.escape(piece.text);
    switch (piece.edit) {
      case WordEdit::kSame:
        marked += text;
        break;
      case WordEdit::kRemoved:
        marked.append(marks.removed_open).append(text).append(marks.removed_close);
        break;
      case WordEdit::kAdded:
        marked.append(marks.added_open).append(text).append(marks.added_close);
        break;
    }
  }
  return marked;
}

}  // namespace tool
