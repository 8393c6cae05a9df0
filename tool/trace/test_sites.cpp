#include "tool/trace/test_sites.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "tool/lex/lexing.h"
#include "tool/trace/reported_file.h"
#include "tool/trace/test_names.h"

namespace tool {

namespace {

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

// A name's place: which name, by its number, and where it stands.
struct Hit {
  std::uint32_t name;
  std::uint32_t file;
  std::size_t line;
  // The last line of the block the line opens, 0 for none; only for a section's outer parts.
  std::size_t block_last = 0;

  friend bool operator<(const Hit& a, const Hit& b) {
    return std::tie(a.name, a.file, a.line) < std::tie(b.name, b.file, b.line);
  }
};

constexpr std::uint32_t kNoName = std::numeric_limits<std::uint32_t>::max();

// Names numbered as they are first added.
template <class Key>
class Names {
 public:
  std::uint32_t add(Key key) {
    return names_.emplace(std::move(key), static_cast<std::uint32_t>(names_.size())).first->second;
  }

  template <class Lookup>
  std::uint32_t find(const Lookup& key) const {
    const auto found = names_.find(key);
    return found == names_.end() ? kNoName : found->second;
  }

  bool empty() const { return names_.empty(); }

 private:
  std::unordered_map<Key, std::uint32_t> names_;
};

// A test case to look for by its names, in one file (files.size() for any).
struct Lookup {
  std::size_t test;
  std::uint32_t file;
  // "Suite.Name", when the test case has a GoogleTest name.
  std::optional<std::string> googletest_key;
};

// The names a round of the search looks for, each numbered, and each lookup's numbers.
struct Search {
  Names<std::string> googletest;
  Names<std::string_view> words;
  // The words that open a block a later part of a section path stands in.
  std::vector<bool> outer_part;

  struct Numbers {
    std::uint32_t googletest = kNoName;
    std::uint32_t word = kNoName;
    std::vector<std::uint32_t> sections;
  };

  std::vector<Numbers> numbers;

  // Round one looks for a GoogleTest name where there is one, else for the name and its
  // sections; round two for the rest, where the GoogleTest name stood nowhere.
  void add(const Lookup& lookup, const TestCase& test, bool by_googletest_name) {
    Numbers& added = numbers.emplace_back();
    if (by_googletest_name) {
      added.googletest = googletest.add(*lookup.googletest_key);
      return;
    }
    added.word = words.add(source_name(test.name));
    const auto path = section_path(test.name);
    for (std::size_t part = 0; part < path.size(); ++part) {
      const std::uint32_t number = words.add(path[part]);
      added.sections.push_back(number);
      outer_part.resize(std::max<std::size_t>(outer_part.size(), number + 1));
      outer_part[number] = outer_part[number] || part + 1 < path.size();
    }
  }
};

// The lines where the names looked for stand in code, sorted.
struct NameHits {
  std::vector<Hit> googletest;
  std::vector<Hit> words;
};

std::span<const Hit> hits_of(const std::vector<Hit>& hits, std::uint32_t name) {
  if (name == kNoName) {
    return {};
  }
  const auto begin = std::lower_bound(hits.begin(), hits.end(), Hit{name, 0, 0});
  const auto end = std::lower_bound(begin, hits.end(), Hit{name + 1, 0, 0});
  return {begin, end};
}

// Where the test case is defined by the names a round looks for: the first form of its name
// that stands in its file (or in any) decides.
std::vector<Hit> sites_of(const Lookup& lookup, const Search::Numbers& numbers,
                          const NameHits& hits, std::size_t file_count) {
  const auto in_file = [&](std::span<const Hit> found) {
    std::vector<Hit> kept;
    std::copy_if(found.begin(), found.end(), std::back_inserter(kept), [&](const Hit& hit) {
      return lookup.file == file_count || hit.file == lookup.file;
    });
    return kept;
  };
  if (auto kept = in_file(hits_of(hits.googletest, numbers.googletest)); !kept.empty()) {
    return kept;
  }
  if (auto kept = in_file(hits_of(hits.words, numbers.word)); !kept.empty()) {
    return kept;
  }
  // A section runs inside its test case: each part of the path within the block of the part
  // before it.
  if (numbers.sections.empty()) {
    return {};
  }
  std::vector<Hit> placed = in_file(hits_of(hits.words, numbers.sections.front()));
  std::vector<Hit> outer = placed;
  for (std::size_t part = 1; part < numbers.sections.size() && !outer.empty(); ++part) {
    std::vector<Hit> inner;
    for (const Hit& hit : in_file(hits_of(hits.words, numbers.sections[part]))) {
      const bool inside = std::any_of(outer.begin(), outer.end(), [&](const Hit& around) {
        return around.file == hit.file && around.line < hit.line && hit.line <= around.block_last;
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

// One pass over the files: the lines where the names of `search` stand in code.
NameHits find_names(const SourceFiles& files, const Search& search) {
  NameHits hits;
  for (std::uint32_t f = 0; f < files.size(); ++f) {
    const auto outline = files.outline(f);
    if (!outline) {
      continue;
    }
    for (std::size_t line = 1; line <= outline->line_count(); ++line) {
      if (outline->kind(line) != LineKind::kCode) {
        continue;
      }
      const std::string_view code = outline->code_line(line);
      if (!search.googletest.empty()) {
        if (const auto key = googletest_definition(code)) {
          if (const auto name = search.googletest.find(*key); name != kNoName) {
            hits.googletest.push_back({name, f, line});
          }
        }
      }
      if (!search.words.empty()) {
        for_each_token(code, [&](std::string_view token) {
          if (const auto name = search.words.find(token); name != kNoName) {
            const bool outer = name < search.outer_part.size() && search.outer_part[name];
            const auto block = outer ? outline->block_at(line) : std::nullopt;
            hits.words.push_back({name, f, line, block ? block->last : 0});
          }
        });
      }
    }
  }
  std::sort(hits.googletest.begin(), hits.googletest.end());
  std::sort(hits.words.begin(), hits.words.end());
  return hits;
}

// Places the test cases that their reports place nowhere by their names. A second round,
// and a second pass over the files, only for those whose GoogleTest name stands nowhere.
void place_by_name(std::vector<Lookup> lookups, const std::vector<TestCase>& tests,
                   const SourceFiles& files, TestSites& sites) {
  for (const bool first_round : {true, false}) {
    Search search;
    for (const Lookup& lookup : lookups) {
      search.add(lookup, tests[lookup.test], first_round && lookup.googletest_key.has_value());
    }
    if (lookups.empty()) {
      return;
    }
    const NameHits hits = find_names(files, search);
    std::vector<Lookup> unplaced;
    for (std::size_t i = 0; i < lookups.size(); ++i) {
      const auto placed = sites_of(lookups[i], search.numbers[i], hits, files.size());
      for (const Hit& hit : placed) {
        sites.tests[hit.file].push_back({hit.line, lookups[i].test});
      }
      if (placed.empty() && search.numbers[i].googletest != kNoName) {
        unplaced.push_back(std::move(lookups[i]));
      }
    }
    lookups = std::move(unplaced);
  }
}

}  // namespace

SourceFiles::SourceFiles(const ScanResult& scan, const ExtensionMap& extensions,
                         const StageTable& stages, const ProjectFiles& project)
    : project_(&project) {
  for (const FileScan& file : scan.files) {
    const bool judged = std::any_of(file.tags.begin(), file.tags.end(), [&](const Tag& tag) {
      return stages.judged_by_results(tag.stage);
    });
    const auto slash = file.path.rfind('/');
    const auto language = extensions.language_for(std::string_view(file.path).substr(slash + 1));
    if (judged && language) {
      files_.push_back({file.path, *language});
    }
  }
}

const CodeOutline* SourceFiles::outline(std::size_t file) const {
  if (read_.empty()) {
    read_.assign(files_.size(), false);
    outlines_.resize(files_.size());
  }
  if (!read_[file]) {
    read_[file] = true;
    std::string text;
    if (!project_->read(files_[file].path, text)) {
      outlines_[file].emplace(files_[file].language, text);
    }
  }
  return outlines_[file] ? &*outlines_[file] : nullptr;
}

TestSites place_tests(const std::vector<TestCase>& tests, const SourceFiles& files,
                      const ScanResult& scan, const std::filesystem::path& project_root) {
  TestSites sites;
  sites.tests.resize(files.size());
  sites.file_of.assign(tests.size(), files.size());
  sites.class_of.resize(tests.size());
  std::unordered_map<std::string_view, std::uint32_t> file_index;
  for (std::uint32_t f = 0; f < files.size(); ++f) {
    file_index.emplace(files.path(f), f);
  }
  ReportedFiles matcher(scan, project_root);
  std::vector<Lookup> lookups;
  for (std::size_t i = 0; i < tests.size(); ++i) {
    const TestCase& test = tests[i];
    if (!test.file.empty()) {
      const ReportedFiles::Match& match = matcher.match(test.file);
      if (!match.candidates.empty()) {
        sites.ambiguous.push_back({i, match.candidates});
      }
      const auto found = match.path ? file_index.find(*match.path) : file_index.end();
      if (found == file_index.end()) {
        continue;
      }
      sites.file_of[i] = found->second;
    }
    const auto googletest = googletest_name(test);
    sites.class_of[i] = googletest ? googletest->suite : class_name(test);
    if (!sites.class_of[i].empty()) {
      sites.class_tests[sites.class_of[i]].push_back(i);
    }
    if (sites.file_of[i] != files.size() && test.line != 0) {
      sites.tests[sites.file_of[i]].push_back({test.line, i});
    } else if (!test.name.empty()) {
      lookups.push_back({i, static_cast<std::uint32_t>(sites.file_of[i]),
                         googletest ? std::optional(googletest->key()) : std::nullopt});
    }
  }
  place_by_name(std::move(lookups), tests, files, sites);
  for (auto& placed : sites.tests) {
    std::sort(placed.begin(), placed.end());
    placed.erase(std::unique(placed.begin(), placed.end()), placed.end());
  }
  return sites;
}

std::vector<ClassSite> find_classes(const CodeOutline& outline, std::size_t file,
                                    const TestSites& sites) {
  std::vector<ClassSite> classes;
  if (sites.class_tests.empty()) {
    return classes;
  }
  for (std::size_t line = 1; line <= outline.line_count(); ++line) {
    const std::string_view name =
        outline.kind(line) == LineKind::kCode ? class_defined(outline.code_line(line)) : "";
    const auto found =
        name.empty() ? sites.class_tests.end() : sites.class_tests.find(std::string(name));
    const auto block = found != sites.class_tests.end() ? outline.block_at(line) : std::nullopt;
    if (!block) {
      continue;
    }
    ClassSite& site = classes.emplace_back(ClassSite{std::string(name), *block, {}});
    std::copy_if(found->second.begin(), found->second.end(), std::back_inserter(site.tests),
                 [&](std::size_t test) {
                   return sites.file_of[test] == file || sites.file_of[test] == sites.tests.size();
                 });
  }
  return classes;
}

}  // namespace tool
