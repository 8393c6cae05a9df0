#include "tool/trace/test_links.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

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

bool is_word_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return std::isalnum(byte) != 0 || c == '_' || byte >= 0x80;
}

bool is_delimiter(char c) {
  return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '(' || c == ')' || c == '{' ||
         c == '}' || c == ',' || c == ';' || c == '"' || c == '\'' || c == '\n' || c == '\r';
}

// Calls `found(token, line)` for every quoted string, every run of text between delimiters and
// every word of such a run: the forms in which a test case's name stands where it is defined.
template <class Found>
void for_each_token(std::string_view text, Found found) {
  std::size_t line = 1;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '\n' || c == '\r') {
      at += c == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2U : 1U;
      ++line;
    } else if (c == '"' || c == '\'') {
      std::size_t end = at + 1;
      while (end < text.size() && text[end] != c && text[end] != '\n' && text[end] != '\r') {
        end += text[end] == '\\' ? 2U : 1U;
      }
      if (end < text.size() && text[end] == c) {
        found(text.substr(at + 1, end - at - 1), line);
        at = end + 1;
      } else {
        ++at;
      }
    } else if (is_delimiter(c)) {
      ++at;
    } else {
      std::size_t end = at;
      while (end < text.size() && !is_delimiter(text[end])) {
        ++end;
      }
      const std::string_view run = text.substr(at, end - at);
      found(run, line);
      for (std::size_t word = 0; word < run.size();) {
        if (!is_word_byte(run[word])) {
          ++word;
          continue;
        }
        std::size_t word_end = word;
        while (word_end < run.size() && is_word_byte(run[word_end])) {
          ++word_end;
        }
        if (word_end - word != run.size()) {
          found(run.substr(word, word_end - word), line);
        }
        word = word_end;
      }
      at = end;
    }
  }
}

// The name as it stands in the source: pytest adds the parameters, "test_add[2-3]".
std::string_view source_name(std::string_view name) {
  const auto bracket = name.find('[');
  return bracket == std::string_view::npos || bracket == 0 ? name : name.substr(0, bracket);
}

}  // namespace

TestLinks::TestLinks(const std::vector<TestCase>& tests, const ScanResult& scan,
                     const ProjectFiles& project) {
  std::vector<NameSearch> searches(tests.size());
  FileMatcher matcher(scan, project.root());
  bool any_search = false;
  for (std::size_t i = 0; i < tests.size(); ++i) {
    const TestCase& test = tests[i];
    if (test.file.empty()) {
      searches[i].where = NameSearch::Where::kEveryFile;
      any_search = true;
      continue;
    }
    const FileMatcher::Match& match = matcher.match(test.file);
    if (!match.candidates.empty()) {
      ambiguous_.push_back({i, match.candidates});
    } else if (match.path && test.line != 0) {
      definitions_[*match.path].push_back({test.line, i});
    } else if (match.path) {
      searches[i] = {NameSearch::Where::kOneFile, *match.path};
      any_search = true;
    }
  }
  if (any_search) {
    place_by_name(tests, scan, project, searches);
  }
  for (auto& [path, definitions] : definitions_) {
    std::sort(definitions.begin(), definitions.end());
    definitions.erase(std::unique(definitions.begin(), definitions.end(),
                                  [](const Definition& a, const Definition& b) {
                                    return a.line == b.line && a.test == b.test;
                                  }),
                      definitions.end());
  }
}

void TestLinks::place_by_name(const std::vector<TestCase>& tests, const ScanResult& scan,
                              const ProjectFiles& project,
                              const std::vector<NameSearch>& searches) {
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_name;
  for (std::size_t i = 0; i < tests.size(); ++i) {
    if (searches[i].where != NameSearch::Where::kNowhere && !tests[i].name.empty()) {
      by_name[source_name(tests[i].name)].push_back(i);
    }
  }
  std::string text;
  for (const FileScan& file : scan.files) {
    // The scan read the file a moment ago; one that cannot be read again holds no name.
    if (project.read(file.path, text)) {
      continue;
    }
    std::vector<Definition>* definitions = nullptr;
    for_each_token(text, [&](std::string_view token, std::size_t line) {
      const auto found = by_name.find(token);
      if (found == by_name.end()) {
        return;
      }
      for (std::size_t test : found->second) {
        const NameSearch& search = searches[test];
        if (search.where == NameSearch::Where::kOneFile && search.path != file.path) {
          continue;
        }
        if (definitions == nullptr) {
          definitions = &definitions_[file.path];
        }
        definitions->push_back({line, test});
      }
    });
  }
}

std::vector<std::size_t> TestLinks::tests_at(std::string_view path, std::size_t line) const {
  const auto found = definitions_.find(std::string(path));
  if (found == definitions_.end()) {
    return {};
  }
  const auto& definitions = found->second;
  auto end = std::upper_bound(definitions.begin(), definitions.end(),
                              Definition{line, std::numeric_limits<std::size_t>::max()});
  if (end == definitions.begin()) {
    return {};
  }
  const std::size_t nearest = std::prev(end)->line;
  std::vector<std::size_t> tests;
  for (auto it = std::prev(end);; --it) {
    if (it->line != nearest) {
      break;
    }
    tests.push_back(it->test);
    if (it == definitions.begin()) {
      break;
    }
  }
  std::reverse(tests.begin(), tests.end());
  return tests;
}

}  // namespace tool
