#include "tool/trace/test_sites.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "tool/lex/lexing.h"
#include "tool/trace/test_names.h"

namespace tool {

namespace {

std::vector<std::string_view> names_of(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    const auto end = std::min(path.find_first_of("/\\", begin), path.size());
    const std::string_view name = path.substr(begin, end - begin);
    if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    begin = end + 1;
  }
  return names;
}

std::size_t common_tail(const std::vector<std::string_view>& a,
                        const std::vector<std::string_view>& b) {
  std::size_t count = 0;
  while (count < a.size() && count < b.size() &&
         a[a.size() - 1 - count] == b[b.size() - 1 - count]) {
    ++count;
  }
  return count;
}

// The tagged files of the project, found by the path a runner wrote.
class FileMatcher {
 public:
  FileMatcher(const ScanResult& scan, const std::filesystem::path& project_root)
      : root_(project_root.lexically_normal()) {
    for (const FileScan& file : scan.files) {
      const auto names = names_of(file.path);
      if (!names.empty()) {
        by_name_[names.back()].push_back(&file.path);
      }
    }
  }

  // The project-relative path, nothing when no tagged file fits, or the candidates of a tie.
  struct Match {
    std::optional<std::string> path;
    std::vector<std::string> candidates;
  };

  const Match& match(const std::string& reported) {
    const auto cached = cache_.find(reported);
    if (cached != cache_.end()) {
      return cached->second;
    }
    return cache_.emplace(reported, find(reported)).first->second;
  }

 private:
  std::filesystem::path root_;
  std::unordered_map<std::string_view, std::vector<const std::string*>> by_name_;
  std::unordered_map<std::string, Match> cache_;

  Match find(const std::string& reported) const {
    const auto names = names_of(reported);
    if (names.empty()) {
      return {};
    }
    const auto found = by_name_.find(names.back());
    if (found == by_name_.end()) {
      return {};
    }
    // A path inside the project needs no guess.
    const std::filesystem::path path(reported);
    if (path.is_absolute()) {
      const std::string inside = path.lexically_normal().lexically_relative(root_).generic_string();
      for (const std::string* candidate : found->second) {
        if (*candidate == inside) {
          return {*candidate, {}};
        }
      }
    }
    std::size_t best = 0;
    std::vector<std::string> tied;
    for (const std::string* candidate : found->second) {
      const std::size_t common = common_tail(names, names_of(*candidate));
      if (common > best) {
        best = common;
        tied.clear();
      }
      if (common == best) {
        tied.push_back(*candidate);
      }
    }
    if (tied.size() == 1) {
      return {tied.front(), {}};
    }
    std::sort(tied.begin(), tied.end());
    return {std::nullopt, std::move(tied)};
  }
};

bool is_delimiter(char c) {
  return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '(' || c == ')' || c == '{' ||
         c == '}' || c == ',' || c == ';' || c == '"' || c == '\'' || c == '\n' || c == '\r';
}

// Calls `found(token)` for every quoted string, every run of text between delimiters and every
// word of such a run in one line: the forms in which a test case's name stands where it is
// defined.
template <class Found>
void for_each_token(std::string_view line, Found found) {
  std::size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    if (c == '"' || c == '\'') {
      std::size_t end = at + 1;
      while (end < line.size() && line[end] != c) {
        end += line[end] == '\\' ? 2U : 1U;
      }
      if (end < line.size()) {
        found(line.substr(at + 1, end - at - 1));
        at = end + 1;
      } else {
        ++at;
      }
    } else if (is_delimiter(c)) {
      ++at;
    } else {
      std::size_t end = at;
      while (end < line.size() && !is_delimiter(line[end])) {
        ++end;
      }
      const std::string_view run = line.substr(at, end - at);
      found(run);
      for (std::size_t word = 0; word < run.size();) {
        if (!lex::is_word_byte(run[word])) {
          ++word;
          continue;
        }
        std::size_t word_end = word;
        while (word_end < run.size() && lex::is_word_byte(run[word_end])) {
          ++word_end;
        }
        if (word_end - word != run.size()) {
          found(run.substr(word, word_end - word));
        }
        word = word_end;
      }
      at = end;
    }
  }
}

// The name a line of code defines a class or struct of: "class TestOps(Base):", "struct
// CalcTest : testing::Test {"; empty when none.
std::string_view class_defined(std::string_view line) {
  for (std::string_view keyword : {std::string_view("class"), std::string_view("struct")}) {
    for (std::size_t at = line.find(keyword); at != std::string_view::npos;
         at = line.find(keyword, at + 1)) {
      std::size_t end = at + keyword.size();
      if ((at > 0 && lex::is_word_byte(line[at - 1])) || end >= line.size() ||
          !lex::is_blank(line[end])) {
        continue;
      }
      while (end < line.size() && lex::is_blank(line[end])) {
        ++end;
      }
      std::size_t name_end = end;
      while (name_end < line.size() && lex::is_ascii_word_char(line[name_end])) {
        ++name_end;
      }
      if (name_end > end) {
        return line.substr(end, name_end - end);
      }
    }
  }
  return {};
}

struct Hit {
  std::size_t file;
  std::size_t line;
};

// The lines where the names looked for stand in code, found in one pass over the files.
struct NameHits {
  std::unordered_map<std::string, std::vector<Hit>> googletest;
  std::unordered_map<std::string_view, std::vector<Hit>> words;
};

NameHits find_names(const std::vector<SourceFile>& files,
                    const std::unordered_set<std::string>& googletest_keys,
                    const std::unordered_set<std::string_view>& words,
                    const std::unordered_set<std::string>& class_names, TestSites& sites) {
  NameHits hits;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const CodeOutline& outline = files[f].outline;
    for (std::size_t line = 1; line <= outline.line_count(); ++line) {
      if (outline.kind(line) != LineKind::kCode) {
        continue;
      }
      const std::string_view code = outline.code_line(line);
      if (!googletest_keys.empty()) {
        if (auto key = googletest_definition(code); key && googletest_keys.contains(*key)) {
          hits.googletest[*key].push_back({f, line});
        }
      }
      if (!words.empty()) {
        for_each_token(code, [&](std::string_view token) {
          if (const auto found = words.find(token); found != words.end()) {
            hits.words[*found].push_back({f, line});
          }
        });
      }
      if (const auto name = class_defined(code);
          !name.empty() && class_names.contains(std::string(name))) {
        sites.classes[f].push_back({line, std::string(name)});
      }
    }
  }
  return hits;
}

// Where a test case of the named file (or of any when `file` is files.size()) is defined
// by a search of its names: the first form of its name that stands anywhere decides.
std::vector<Hit> sites_of(const TestCase& test, std::size_t file, const NameHits& hits,
                          const std::vector<SourceFile>& files) {
  const auto in_file = [&](const std::vector<Hit>* found) {
    std::vector<Hit> kept;
    if (found != nullptr) {
      std::copy_if(found->begin(), found->end(), std::back_inserter(kept),
                   [&](const Hit& hit) { return file == files.size() || hit.file == file; });
    }
    return kept;
  };
  const auto word_hits = [&](std::string_view word) {
    const auto found = hits.words.find(word);
    return in_file(found == hits.words.end() ? nullptr : &found->second);
  };
  if (const auto googletest = googletest_name(test)) {
    const auto found = hits.googletest.find(googletest->key());
    auto kept = in_file(found == hits.googletest.end() ? nullptr : &found->second);
    if (!kept.empty()) {
      return kept;
    }
  }
  if (auto kept = word_hits(source_name(test.name)); !kept.empty()) {
    return kept;
  }
  // A section runs inside its test case: each part of the path within the block of the part
  // before it.
  const auto path = section_path(test.name);
  if (path.empty()) {
    return {};
  }
  std::vector<Hit> placed = word_hits(path.front());
  std::vector<Hit> outer = placed;
  for (std::size_t part = 1; part < path.size() && !outer.empty(); ++part) {
    std::vector<Hit> inner;
    for (const Hit& hit : word_hits(path[part])) {
      const bool inside = std::any_of(outer.begin(), outer.end(), [&](const Hit& around) {
        const auto block = files[around.file].outline.block_at(around.line);
        return around.file == hit.file && block && around.line < hit.line &&
               hit.line <= block->last;
      });
      if (inside) {
        inner.push_back(hit);
      }
    }
    placed.insert(placed.end(), inner.begin(), inner.end());
    outer = std::move(inner);
  }
  return placed;
}

}  // namespace

TestSites place_tests(const std::vector<TestCase>& tests, const std::vector<SourceFile>& files,
                      const ScanResult& scan, const std::filesystem::path& project_root) {
  TestSites sites;
  sites.tests.resize(files.size());
  sites.classes.resize(files.size());
  sites.file_of.assign(tests.size(), files.size());
  std::unordered_map<std::string_view, std::size_t> file_index;
  for (std::size_t f = 0; f < files.size(); ++f) {
    file_index.emplace(files[f].path, f);
  }
  FileMatcher matcher(scan, project_root);
  // Test cases to look for by name, each with the file it is to be found in.
  std::vector<std::pair<std::size_t, std::size_t>> searches;
  std::unordered_set<std::string> googletest_keys;
  std::unordered_set<std::string_view> words;
  std::unordered_set<std::string> class_names;
  for (std::size_t i = 0; i < tests.size(); ++i) {
    const TestCase& test = tests[i];
    if (auto name = class_name(test); !name.empty()) {
      class_names.insert(std::move(name));
    }
    std::size_t file = files.size();
    if (!test.file.empty()) {
      const FileMatcher::Match& match = matcher.match(test.file);
      if (!match.candidates.empty()) {
        sites.ambiguous.push_back({i, match.candidates});
      }
      const auto found = match.path ? file_index.find(*match.path) : file_index.end();
      if (found == file_index.end()) {
        continue;
      }
      file = sites.file_of[i] = found->second;
      if (test.line != 0) {
        sites.tests[file].push_back({test.line, i});
        continue;
      }
    }
    if (test.name.empty()) {
      continue;
    }
    searches.emplace_back(i, file);
    if (const auto googletest = googletest_name(test)) {
      googletest_keys.insert(googletest->key());
    }
    words.insert(source_name(test.name));
    for (std::string_view part : section_path(test.name)) {
      words.insert(part);
    }
  }
  const NameHits hits = find_names(files, googletest_keys, words, class_names, sites);
  for (const auto& [test, file] : searches) {
    for (const Hit& hit : sites_of(tests[test], file, hits, files)) {
      sites.tests[hit.file].push_back({hit.line, test});
    }
  }
  for (auto& placed : sites.tests) {
    std::sort(placed.begin(), placed.end());
    placed.erase(std::unique(placed.begin(), placed.end()), placed.end());
  }
  return sites;
}

}  // namespace tool
