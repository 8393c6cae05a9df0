// Any bytes as quillmark.toml. Each ends in one of two ways:
// - a loaded manifest that keeps the promises of its type: ids well formed and unique,
//   types sorted and declared, stages in order without repeats, groups named once with
//   declared members listed once, scan roots not empty and placed in the file;
// - one ManifestError, whose text is its position and message, and whose position lies in
//   the file (every fault this reader names comes with a line and a column).
// Anything else thrown ends the run as a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "tests/fuzz/violated.h"
#include "tool/manifest/errors.h"
#include "tool/manifest/manifest.h"
#include "tool/base/requirement_id.h"

namespace {

using tool::Manifest;

// The length in bytes of each line, "\n" ending a line as it does for the TOML reader.
std::size_t line_length(std::string_view text, std::size_t line) {
  std::size_t current = 1;
  std::size_t begin = 0;
  while (current < line) {
    const std::size_t newline = text.find('\n', begin);
    if (newline == std::string_view::npos) {
      return 0;
    }
    begin = newline + 1;
    ++current;
  }
  const std::size_t end = std::min(text.find('\n', begin), text.size());
  return end - begin;
}

// Whether `where` is a character of the file or the place just past a line's last one.
// The TOML reader puts the end of a file that ends in a line end one column past that
// line end, on the same line: that place counts too.
bool inside(std::string_view text, const tool::SourcePosition& where) {
  const auto lines = static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1;
  if (where.line < 1 || where.line > lines || where.column < 1) {
    return false;
  }
  const std::size_t length = line_length(text, where.line);
  const bool end_after_line_end = text.ends_with('\n') && where.line == lines - 1;
  return where.column <= length + (end_after_line_end ? 2 : 1);
}

void check_error(std::string_view text, const tool::ManifestError& error) {
  const tool::SourcePosition& where = error.where();
  fuzz::require(where.path == tool::kManifestName, "the error names the manifest");
  fuzz::require(!error.message().empty(), "the error has a message");
  fuzz::require(
      error.what() == fmt::format("{}: {}", tool::format_position(where), error.message()),
      "the error reads position, then message");
  if (!inside(text, where)) {
    fuzz::violated(fmt::format("the error's position is not in the file: {}", error.what()));
  }
}

void check_requirements(const Manifest& manifest) {
  std::set<std::string_view> ids;
  for (const tool::Requirement& requirement : manifest.requirements) {
    fuzz::require(tool::is_requirement_id(requirement.id), "requirement ids are well formed");
    fuzz::require(ids.insert(requirement.id).second, "requirement ids are unique");
    fuzz::require(requirement.line >= 1, "a requirement has the line of its id");
    fuzz::require(std::ranges::adjacent_find(requirement.required_stages, std::greater_equal<>{}) ==
                      requirement.required_stages.end(),
                  "stages are in order, each once");
    if (requirement.type && manifest.types) {
      fuzz::require(
          std::ranges::any_of(*manifest.types,
                              [&](const auto& type) { return type.name == *requirement.type; }),
          "a requirement's type is declared");
    }
  }
}

void check_groups(const Manifest& manifest) {
  std::set<std::string_view> names;
  for (const tool::Group& group : manifest.groups) {
    fuzz::require(!group.name.empty() && names.insert(group.name).second,
                  "group names are not empty and unique");
    std::set<std::string_view> members;
    for (const std::string& id : group.requirements) {
      fuzz::require(manifest.find_requirement(id) != nullptr, "group members are declared");
      fuzz::require(members.insert(id).second, "a group lists a member once");
    }
  }
}

void check_manifest(std::string_view text, const Manifest& manifest) {
  for (const tool::ScanRoot& root : manifest.roots) {
    fuzz::require(!root.path.empty(), "scan roots are not empty");
    fuzz::require(inside(text, root.where), "a scan root's position is in the file");
  }
  if (manifest.types) {
    fuzz::require(std::ranges::is_sorted(*manifest.types, {}, &tool::RequirementType::name),
                  "types are sorted by name");
  }
  check_requirements(manifest);
  check_groups(manifest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    check_manifest(text, tool::parse_manifest(text));
  } catch (const tool::ManifestError& error) {
    check_error(text, error);
  }
  return 0;
}
