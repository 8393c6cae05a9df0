/*
 * Lists the files under the given roots as sorted project-relative paths, along with the paths
 * that could not be read. Each path goes through Walker::visit, which applies the excludes and
 * then records a file, descends into a directory or resolves a link. Two forms of a path travel
 * together: the relative one that is reported and matched against the excludes, and the canonical
 * one that tells whether a directory was entered before. Links are followed only when their target
 * lies inside the project.
 */
#include "tool/walk.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

namespace tool {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 3> kVersionControlDirectories = {".git", ".hg", ".svn"};

enum class EntryKind { kFile, kDirectory, kLink, kOther };

struct Entry {
  std::string name;
  EntryKind kind;
};

// The link test must come first, because is_directory and is_regular_file follow links and would
// report the target's kind.
EntryKind kind_of(const fs::directory_entry& entry, std::error_code& error) {
  // The directory_entry answers from the type the directory listing gave, without a stat.
  if (entry.is_symlink(error)) {
    return EntryKind::kLink;
  }
  if (entry.is_directory(error)) {
    return EntryKind::kDirectory;
  }
  if (entry.is_regular_file(error)) {
    return EntryKind::kFile;
  }
  return EntryKind::kOther;
}

// For a type already read from the file system, as with roots and link targets. A type that is not
// listed becomes kOther, which is neither recorded nor walked.
EntryKind kind_of(fs::file_type type) {
  switch (type) {
    case fs::file_type::regular:
      return EntryKind::kFile;
    case fs::file_type::directory:
      return EntryKind::kDirectory;
    case fs::file_type::symlink:
      return EntryKind::kLink;
    default:
      return EntryKind::kOther;
  }
}

// An empty parent stands for the project root. It must not yield "/src", since joining an absolute
// path to project_root_ would discard the root.
std::string child_path(const std::string& parent, std::string_view name) {
  return parent.empty() ? std::string(name) : parent + "/" + std::string(name);
}

std::string shown_path(const std::string& relative) {
  return relative.empty() ? std::string(".") : relative;
}

class Walker {
 public:
  // Throws when the project root cannot be resolved, as this canonical() call takes no error code.
  // `exclude` is kept by reference and must outlive the walker.
  Walker(const fs::path& project_root, const ExcludeList& exclude)
      : project_root_(project_root), real_root_(fs::canonical(project_root)), exclude_(exclude) {}

  void walk_root(const std::string& relative) {
    std::error_code error;
    // Does not follow links, so a root that is itself a link takes the same route as one found in
    // a directory.
    const auto status = fs::symlink_status(project_root_ / relative, error);
    if (error) {
      unreadable(relative, error.message());
      return;
    }
    visit(relative, kind_of(status.type()), fs::canonical(project_root_ / relative, error));
  }

  // Overlapping roots can record a file twice, as "src" and "src/a.cpp" do, hence the removal of
  // duplicates after sorting. The list is moved out, so this is the walker's last call.
  FileList finish() {
    std::sort(list_.files.begin(), list_.files.end());
    list_.files.erase(std::unique(list_.files.begin(), list_.files.end()), list_.files.end());
    std::sort(list_.unreadable.begin(), list_.unreadable.end(),
              [](const UnreadablePath& a, const UnreadablePath& b) { return a.path < b.path; });
    return std::move(list_);
  }

 private:
  // `real` is the canonical path for directories, computed from the parent's so that only
  // links cost a canonical() call.
  void visit(const std::string& relative, EntryKind kind, const fs::path& real) {
    if (!relative.empty() && exclude_.excludes(relative)) {
      return;
    }
    switch (kind) {
      case EntryKind::kFile:
        list_.files.push_back(relative);
        break;
      case EntryKind::kDirectory:
        walk_directory(relative, real);
        break;
      case EntryKind::kLink:
        follow_link(relative);
        break;
      case EntryKind::kOther:
        break;
    }
  }

  void follow_link(const std::string& relative) {
    const fs::path path = project_root_ / relative;
    std::error_code error;
    const auto target = fs::status(path, error);
    if (error || !fs::exists(target)) {
      unreadable(relative, "broken link: " + (error ? error.message() : "no such target"));
      return;
    }
    const fs::path real = fs::canonical(path, error);
    if (error) {
      unreadable(relative, error.message());
      return;
    }
    if (!is_inside_project(real)) {
      return;
    }
    // status() resolved the whole chain of links, so the kind here is the final target's and
    // visit() cannot come back to this link. The link's own path is kept as the reported one.
    const EntryKind kind = kind_of(target.type());
    if (kind == EntryKind::kFile || kind == EntryKind::kDirectory) {
      visit(relative, kind, real);
    }
  }

  void walk_directory(const std::string& relative, const fs::path& real) {
    const auto name = fs::path(relative).filename().string();
    if (std::find(kVersionControlDirectories.begin(), kVersionControlDirectories.end(), name) !=
        kVersionControlDirectories.end()) {
      return;
    }
    // Marked before its entries are read, so a link inside that leads back up finds the directory
    // already entered and stops.
    if (!entered_.insert(real.string()).second) {
      return;
    }
    std::error_code error;
    std::vector<Entry> entries;
    fs::directory_iterator it(project_root_ / relative, error);
    // An error ends the listing, but the entries read up to then are still visited below. A
    // failure on a single entry has its own error code, so it does not cut the loop short.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      std::error_code kind_error;
      const EntryKind kind = kind_of(*it, kind_error);
      entries.push_back({it->path().filename().string(), kind_error ? EntryKind::kOther : kind});
      if (kind_error) {
        unreadable(child_path(relative, entries.back().name), kind_error.message());
      }
    }
    if (error) {
      unreadable(relative, error.message());
    }
    // Directory order is unspecified. Sorting makes it predictable which of two ways into the same
    // directory comes first and so gives its files their paths.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (const auto& entry : entries) {
      visit(child_path(relative, entry.name), entry.kind, real / entry.name);
    }
  }

  // Compares whole path components, so with a root of /work/app the path /work/app/src is inside
  // and /work/app2 is not, which a plain string prefix would accept.
  bool is_inside_project(const fs::path& real) const {
    const auto [end, unused] =
        std::mismatch(real_root_.begin(), real_root_.end(), real.begin(), real.end());
    return end == real_root_.end();
  }

  void unreadable(const std::string& relative, std::string reason) {
    list_.unreadable.push_back({shown_path(relative), std::move(reason)});
  }

  fs::path project_root_;
  fs::path real_root_;
  const ExcludeList& exclude_;
  // Canonical paths of the directories entered, so that a link loop or a second way into
  // the same directory is walked once.
  std::unordered_set<std::string> entered_;
  FileList list_;
};

}  // namespace

FileList list_files(const fs::path& project_root, const std::vector<std::string>& roots,
                    const ExcludeList& exclude) {
  // One walker serves all roots, so a directory reached from an earlier root is not walked again.
  Walker walker(project_root, exclude);
  for (const auto& root : roots) {
    walker.walk_root(root);
  }
  return walker.finish();
}

}  // namespace tool
