#include "tool/trace/test_links.h"

#include <algorithm>
#include <optional>

#include "tool/trace/test_sites.h"

namespace tool {

namespace {

// The test cases defined at one line, and the block their definition opens.
struct Definition {
  std::size_t line = 0;
  std::vector<std::size_t> tests;
  std::optional<Block> block;

  bool holds(std::size_t at) const { return block && block->first <= at && at <= block->last; }
};

// The owners of the tags of one file, by the rules TestLinks states.
class FileOwners {
 public:
  FileOwners(const CodeOutline& outline, const std::vector<TestSite>& sites,
             std::vector<ClassSite> classes, const std::vector<std::string>& class_of)
      : outline_(outline), classes_(std::move(classes)) {
    for (const TestSite& site : sites) {
      // Two classes' methods of one name: each test case is defined in its own class.
      const ClassSite* around = innermost_class(site.line);
      if (around != nullptr && !class_of[site.test].empty() &&
          around->name != class_of[site.test]) {
        continue;
      }
      if (definitions_.empty() || definitions_.back().line != site.line) {
        definitions_.push_back({site.line, {}, outline.block_at(site.line)});
      }
      definitions_.back().tests.push_back(site.test);
    }
    // A name that stands inside another test case's block without opening one of its own is
    // a mention, not a definition: "EXPECT_EQ(adds(), 2);".
    const auto all_parents = parents(definitions_);
    std::vector<Definition> kept;
    for (std::size_t i = 0; i < definitions_.size(); ++i) {
      if (definitions_[i].block || all_parents[i] == kNone) {
        kept.push_back(std::move(definitions_[i]));
      }
    }
    definitions_ = std::move(kept);
    parents_ = parents(definitions_);
    stops_ = stops(outline, definitions_);
  }

  TagOwners at(std::size_t line) const {
    const Definition* leading = directly_before(line);
    if (const Definition* body = innermost(line)) {
      const bool nested_doc = leading != nullptr && body->holds(leading->line);
      return owned(nested_doc ? *leading : *body);
    }
    if (const Definition* trailing = trailing_at(line)) {
      return leading != nullptr ? rivals(*trailing, *leading) : owned(*trailing);
    }
    if (const Definition* before = blockless_above(line)) {
      return leading != nullptr ? rivals(*before, *leading) : owned(*before);
    }
    if (leading != nullptr) {
      return owned(*leading);
    }
    return in_class(line);
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  const CodeOutline& outline_;
  // Ascending by line.
  std::vector<Definition> definitions_;
  // The definition whose block holds each one's line, by position; kNone at the top.
  std::vector<std::size_t> parents_;
  // Indexed by line: see stops().
  std::vector<std::size_t> stops_;
  std::vector<ClassSite> classes_;

  // Blocks nest, so the blocks open at a definition are a stack.
  static std::vector<std::size_t> parents(const std::vector<Definition>& definitions) {
    std::vector<std::size_t> found(definitions.size(), kNone);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < definitions.size(); ++i) {
      while (!open.empty() && definitions[open.back()].block->last < definitions[i].line) {
        open.pop_back();
      }
      found[i] = open.empty() ? kNone : open.back();
      if (definitions[i].block) {
        open.push_back(i);
      }
    }
    return found;
  }

  // The last definition at or above `line`, then each whose block holds it, innermost first:
  // the only ones whose block or trailing comments may hold the line.
  template <class Holds>
  const Definition* enclosing(std::size_t line, Holds holds) const {
    const auto after =
        std::upper_bound(definitions_.begin(), definitions_.end(), line,
                         [](std::size_t at, const Definition& d) { return at < d.line; });
    auto at = after == definitions_.begin()
                  ? kNone
                  : static_cast<std::size_t>(after - definitions_.begin()) - 1;
    for (; at != kNone; at = parents_[at]) {
      if (holds(definitions_[at])) {
        return &definitions_[at];
      }
    }
    return nullptr;
  }

  static TagOwners owned(const Definition& definition) { return {definition.tests, {}}; }

  static TagOwners rivals(const Definition& a, const Definition& b) {
    if (a.tests == b.tests) {
      return owned(a);
    }
    TagOwners owners;
    owners.rivals = a.tests;
    owners.rivals.insert(owners.rivals.end(), b.tests.begin(), b.tests.end());
    std::sort(owners.rivals.begin(), owners.rivals.end());
    owners.rivals.erase(std::unique(owners.rivals.begin(), owners.rivals.end()),
                        owners.rivals.end());
    return owners;
  }

  const Definition* at_line(std::size_t line) const {
    const auto found =
        std::lower_bound(definitions_.begin(), definitions_.end(), line,
                         [](const Definition& d, std::size_t at) { return d.line < at; });
    return found != definitions_.end() && found->line == line ? &*found : nullptr;
  }

  const Definition* innermost(std::size_t line) const {
    return enclosing(line, [&](const Definition& d) { return d.holds(line); });
  }

  const Definition* trailing_at(std::size_t line) const {
    return enclosing(line, [&](const Definition& d) {
      return d.block && d.block->last < line && line <= d.block->trailing_last;
    });
  }

  // The definition below a comment at `line`, with only blank lines, comments and decorations
  // between.
  const Definition* directly_before(std::size_t line) const {
    const LineKind kind = outline_.kind(line);
    if (kind != LineKind::kComment && kind != LineKind::kDecoration) {
      return nullptr;
    }
    return line < stops_.size() ? at_line(stops_[line]) : nullptr;
  }

  // For each line, the first line after it that holds a definition or code: where a comment
  // on it stops being a doc comment. 0 for none.
  static std::vector<std::size_t> stops(const CodeOutline& outline,
                                        const std::vector<Definition>& definitions) {
    std::vector<std::size_t> found(outline.line_count() + 1, 0);
    auto definition = definitions.rbegin();
    for (std::size_t line = outline.line_count(); line >= 1; --line) {
      while (definition != definitions.rend() && definition->line > line) {
        ++definition;
      }
      const bool stop = outline.kind(line) == LineKind::kCode ||
                        (definition != definitions.rend() && definition->line == line);
      found[line - 1] = stop ? line : found[line];
    }
    return found;
  }

  // The nearest definition at or above `line` when it opens no block, with no class begun
  // since, nor ended.
  const Definition* blockless_above(std::size_t line) const {
    const auto after =
        std::upper_bound(definitions_.begin(), definitions_.end(), line,
                         [](std::size_t at, const Definition& d) { return at < d.line; });
    if (after == definitions_.begin() || std::prev(after)->block) {
      return nullptr;
    }
    const Definition& before = *std::prev(after);
    const bool class_between =
        std::any_of(classes_.begin(), classes_.end(), [&](const ClassSite& c) {
          const bool holds_definition = c.block.first <= before.line && before.line <= c.block.last;
          const bool holds_line = c.block.first <= line && line <= c.block.last;
          return holds_definition != holds_line;
        });
    return class_between ? nullptr : &before;
  }

  const ClassSite* innermost_class(std::size_t line) const {
    const ClassSite* found = nullptr;
    for (const ClassSite& c : classes_) {
      if (c.block.first <= line && line <= c.block.last &&
          (found == nullptr || found->block.first < c.block.first)) {
        found = &c;
      }
    }
    return found;
  }

  // A class's tags before its first test case belong to every test case of it.
  TagOwners in_class(std::size_t line) const {
    const ClassSite* found = innermost_class(line);
    if (found == nullptr) {
      return {};
    }
    const bool test_above = std::any_of(
        definitions_.begin(), definitions_.end(),
        [&](const Definition& d) { return found->block.first < d.line && d.line <= line; });
    return test_above ? TagOwners{} : TagOwners{found->tests, {}};
  }
};

}  // namespace

TestLinks::TestLinks(const std::vector<TestCase>& tests, const ScanResult& scan,
                     const ExtensionMap& extensions, const StageTable& stages,
                     const ProjectFiles& project) {
  const SourceFiles files(scan, extensions, stages, project);
  TestSites sites = place_tests(tests, files, scan, project.root());
  ambiguous_ = std::move(sites.ambiguous);
  std::unordered_map<std::string_view, const FileScan*> scanned;
  for (const FileScan& file : scan.files) {
    scanned.emplace(file.path, &file);
  }
  for (std::size_t f = 0; f < files.size(); ++f) {
    if (sites.tests[f].empty() && sites.class_tests.empty()) {
      continue;
    }
    const auto outline = files.outline(f);
    if (!outline) {
      continue;
    }
    const FileOwners owners(*outline, sites.tests[f], find_classes(*outline, f, sites),
                            sites.class_of);
    auto& lines = owners_[files.path(f)];
    for (const Tag& tag : scanned.at(files.path(f))->tags) {
      if (stages.judged_by_results(tag.stage) && !lines.contains(tag.line)) {
        lines.emplace(tag.line, owners.at(tag.line));
      }
    }
  }
}

const TagOwners& TestLinks::owners_at(std::string_view path, std::size_t line) const {
  static const TagOwners kNone;
  const auto file = owners_.find(std::string(path));
  if (file == owners_.end()) {
    return kNone;
  }
  const auto found = file->second.find(line);
  return found == file->second.end() ? kNone : found->second;
}

}  // namespace tool
