/*
 * Turns the NUL-separated listing of `git ls-tree` into entries that can be written out under a
 * directory. Each record has its type checked, is split into fields, filtered by the prefix and
 * refused if its remaining path holds an unsafe name. A last pass checks the paths against each
 * other, since a clash shows only once the list is complete.
 */
#include "tool/diff/tree_entries.h"

#include <charconv>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

namespace tool {

namespace {

// Names no checkout writes: each would step out of, or back into, the directory it lies in.
bool has_unsafe_name(std::string_view path) {
  std::size_t begin = 0;
  // `<=` lets the loop see the empty name after a final slash: "a/" gives "a", then begin is 2,
  // the path's size, and the name is empty. An empty path is refused the same way.
  while (begin <= path.size()) {
    const auto end = std::min(path.find('/', begin), path.size());
    const std::string_view name = path.substr(begin, end - begin);
    if (name.empty() || name == "." || name == "..") {
      return true;
    }
    begin = end + 1;
  }
  return false;
}

// A path below a file or a link would be written through it: a tree git made never holds one.
void refuse_paths_under_files(const std::vector<TreeEntry>& entries) {
  std::set<std::string_view> paths;
  for (const TreeEntry& entry : entries) {
    paths.insert(entry.path);
  }
  for (const TreeEntry& entry : entries) {
    const std::string_view path = entry.path;
    // Looks up each directory above the entry: "a/b/c" asks for "a" and "a/b", not for itself. The
    // set is filled first, so the order of the entries does not matter.
    for (auto slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
      if (paths.contains(path.substr(0, slash))) {
        throw std::runtime_error(fmt::format(
            "the tree holds \"{}\" below the file or link \"{}\", which no checkout writes", path,
            path.substr(0, slash)));
      }
    }
  }
}

// "<mode> SP <type> SP <object> SP+ <size> TAB <path>".
TreeEntry parse_entry(std::string_view record) {
  const auto malformed = [&] {
    return std::runtime_error(
        fmt::format("git ls-tree wrote an entry it never writes: \"{}\"", record.substr(0, 200)));
  };
  const auto tab = record.find('\t');
  if (tab == std::string_view::npos) {
    throw malformed();
  }
  const std::string_view head = record.substr(0, tab);
  const auto first = head.find(' ');
  const auto second = head.find(' ', first + 1);
  const auto third = head.find(' ', second + 1);
  // A search that found nothing makes the next one start at npos + 1, which wraps to 0, so the
  // three results mean something only once checked together.
  if (first == std::string_view::npos || second == std::string_view::npos ||
      third == std::string_view::npos) {
    throw malformed();
  }
  const std::string_view mode = head.substr(0, first);
  TreeEntry entry;
  // Any other mode, an executable's included, becomes a plain file.
  entry.kind = mode == "120000" ? TreeEntryKind::kLink : TreeEntryKind::kFile;
  entry.object = std::string(head.substr(second + 1, third - second - 1));
  std::string_view size = head.substr(third + 1);
  // from_chars skips no blanks, so the padding goes first; a field of blanks alone becomes empty
  // and fails to parse.
  size.remove_prefix(std::min(size.find_first_not_of(' '), size.size()));
  const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), entry.size);
  if (error != std::errc() || end != size.data() + size.size()) {
    throw malformed();
  }
  // Only the first tab separates; later ones belong to the path.
  entry.path = std::string(record.substr(tab + 1));
  return entry;
}

}  // namespace

std::vector<TreeEntry> parse_tree_entries(std::string_view listing, std::string_view prefix) {
  std::vector<TreeEntry> entries;
  std::size_t begin = 0;
  while (begin < listing.size()) {
    // A last record without its NUL is still read: end is then the listing's size.
    const auto end = std::min(listing.find('\0', begin), listing.size());
    const std::string_view record = listing.substr(begin, end - begin);
    begin = end + 1;
    const auto space = record.find(' ');
    const auto type = record.substr(space + 1, record.find(' ', space + 1) - space - 1);
    // A submodule is a commit of another repository: nothing of it is in this one.
    if (space == std::string_view::npos || type != "blob") {
      if (type == "commit") {
        continue;
      }
      throw std::runtime_error(
          fmt::format("git ls-tree wrote an entry it never writes: \"{}\"", record.substr(0, 200)));
    }
    TreeEntry entry = parse_entry(record);
    // The prefix ends in '/', so "dir/sub/" does not take in "dir/subway".
    if (!entry.path.starts_with(prefix)) {
      continue;
    }
    entry.path.erase(0, prefix.size());
    if (has_unsafe_name(entry.path)) {
      throw std::runtime_error(
          fmt::format("the tree holds the path \"{}\", which no checkout writes", entry.path));
    }
    entries.push_back(std::move(entry));
  }
  refuse_paths_under_files(entries);
  return entries;
}

}  // namespace tool
