#include "tool/scan/walk.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

#include "tool/scan/directory.h"
#include "tool/scan/held_name.h"
#include "tool/scan/open_path.h"
#include "tool/scan/project_files.h"

namespace tool {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 3> kVersionControlDirectories = {".git", ".hg", ".svn"};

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

std::string child_path(const std::string& parent, std::string_view name) {
  return parent.empty() ? std::string(name) : parent + "/" + std::string(name);
}

std::string shown_path(const std::string& relative) {
  return relative.empty() ? std::string(".") : relative;
}

bool is_version_control(const std::string& relative) {
  const auto slash = relative.rfind('/');
  const std::string_view name =
      std::string_view(relative).substr(slash == std::string::npos ? 0 : slash + 1);
  return std::find(kVersionControlDirectories.begin(), kVersionControlDirectories.end(), name) !=
         kVersionControlDirectories.end();
}

struct DirectoryIdHash {
  std::size_t operator()(const DirectoryId& id) const {
    return std::hash<std::uint64_t>()(id.inode * 31 + id.device);
  }
};

// A path the walk has still to look at.
struct Pending {
  std::string relative;
  EntryKind kind;
};

class Walker {
 public:
  Walker(const ProjectFiles& project, const ExcludeList& exclude, const FileFound& found,
         KeptListings* listings)
      : project_root_(project.root().string()),
        project_(project),
        exclude_(exclude),
        found_(found),
        listings_(listings) {}

  void walk_root(const std::string& relative) {
    std::error_code error;
    const auto status = project_.status(relative, LastLink::kRefuse, error);
    if (error) {
      unreadable(relative, error.message());
      return;
    }
    // Depth-first with a stack of its own: a deep tree must not exhaust the call stack.
    pending_.push_back({relative, kind_of(status.type())});
    while (!pending_.empty()) {
      Pending next = std::move(pending_.back());
      pending_.pop_back();
      // Named by a listing, or the root as it is: a link in its place is no file or directory.
      visit(std::move(next.relative), next.kind, LastLink::kRefuse);
    }
  }

  FileList finish() {
    std::sort(list_.files.begin(), list_.files.end());
    list_.files.erase(std::unique(list_.files.begin(), list_.files.end()), list_.files.end());
    std::sort(list_.unreadable.begin(), list_.unreadable.end(),
              [](const UnreadablePath& a, const UnreadablePath& b) { return a.path < b.path; });
    std::sort(list_.skipped.begin(), list_.skipped.end(),
              [](const SkippedPath& a, const SkippedPath& b) { return a.path < b.path; });
    return std::move(list_);
  }

 private:
  std::string absolute(const std::string& relative) const {
    return relative.empty() ? project_root_ : project_root_ + "/" + relative;
  }

  // `last` follows a link at `relative` only when the walk followed it to a place inside the
  // project.
  void visit(std::string relative, EntryKind kind, LastLink last) {
    if (!relative.empty() && exclude_.excludes(relative)) {
      return;
    }
    switch (kind) {
      case EntryKind::kFile:
        if (found_) {
          found_(std::move(relative), last);
        } else {
          list_.files.push_back(std::move(relative));
        }
        break;
      case EntryKind::kDirectory:
        walk_directory(relative, last);
        break;
      case EntryKind::kLink:
        follow_link(relative);
        break;
      case EntryKind::kOther:
        break;
    }
  }

  // Where a link leads, or why it leads nowhere.
  struct FollowedLink {
    fs::file_status target;
    fs::path real;
    std::optional<std::string> broken;
  };

  FollowedLink resolve_link(const std::string& relative) const {
    FollowedLink followed;
    std::error_code error;
    followed.target = project_.status(relative, LastLink::kFollow, error);
    if (error || !fs::exists(followed.target)) {
      followed.broken = "broken link: " + (error ? error.message() : "no such target");
      return followed;
    }
    followed.real = project_.resolve(relative, error);
    if (error) {
      followed.broken = error.message();
    }
    return followed;
  }

  // A broken link is a finding; a link removed since it was listed is simply gone. (A link
  // whose target is removed while the link stays is broken, and reported so.)
  void follow_link(const std::string& relative) {
    FollowedLink followed = resolve_link(relative);
    if (followed.broken) {
      // A build beside the walk may have removed the link, or its directory and then made
      // that anew, link and all. Asked by its path, such a link may seem to have stayed; so
      // it is held by its directory and followed once more, and broken only when it is there
      // both before and after it fails again.
      const HeldName link = project_.directory() >= 0 ? HeldName(project_.directory(), relative)
                                                      : HeldName(AT_FDCWD, absolute(relative));
      if (link.gone()) {
        return;
      }
      followed = resolve_link(relative);
      if (followed.broken && link.gone()) {
        return;
      }
    }
    if (followed.broken) {
      unreadable(relative, std::move(*followed.broken));
      return;
    }
    if (!is_within(followed.real, project_.real_root())) {
      list_.skipped.push_back(
          {relative, SkippedPath::Kind::kLinkOutside,
           fmt::format("the link leads out of the project, to {}", followed.real.string())});
      return;
    }
    const EntryKind kind = kind_of(followed.target.type());
    if (kind == EntryKind::kFile || kind == EntryKind::kDirectory) {
      visit(relative, kind, LastLink::kFollow);
    }
  }

  void walk_directory(const std::string& relative, LastLink last) {
    if (is_version_control(relative)) {
      return;
    }
    const std::string shown = shown_path(relative);
    if (walk_cached(relative, shown, last)) {
      return;
    }
    DirectoryListing listing = project_.list(shown, last);
    if (listing.error) {
      unreadable(relative, *listing.error);
    }
    if (!listing.id) {
      return;
    }
    std::vector<ListedName> names;
    names.reserve(listing.entries.size());
    bool whole = !listing.error;
    for (auto& entry : listing.entries) {
      if (entry.error) {
        unreadable(child_path(relative, entry.name), *entry.error);
        whole = false;
      } else if (!entry.vanished) {
        names.push_back({std::move(entry.name), entry.kind});
      }
    }
    std::sort(names.begin(), names.end(),
              [](const ListedName& a, const ListedName& b) { return a.name < b.name; });
    // A link loop or a second way into a directory reaches one already entered.
    if (entered_.insert(*listing.id).second) {
      // Pushed in reverse name order, so they are taken in name order.
      for (auto name = names.rbegin(); name != names.rend(); ++name) {
        pending_.push_back({child_path(relative, name->name), name->kind});
      }
    }
    if (whole && listings_ != nullptr) {
      listings_->keep(shown, *listing.stamp, names);
    }
  }

  // Walks the directory from its kept listing when the directory is still as it was listed.
  // Returns whether it did.
  bool walk_cached(const std::string& relative, const std::string& shown, LastLink last) {
    if (listings_ == nullptr) {
      return false;
    }
    std::size_t first = 0;
    const bool recalled = listings_->recall(
        shown, last,
        [&](const DirectoryId& id) {
          first = pending_.size();
          return entered_.insert(id).second;
        },
        [&](std::string_view name, EntryKind kind) {
          pending_.push_back({child_path(relative, name), kind});
        });
    if (recalled) {
      // Taken from the back: reversed, they are taken in name order.
      std::reverse(pending_.begin() + static_cast<std::ptrdiff_t>(first), pending_.end());
    }
    return recalled;
  }

  void unreadable(const std::string& relative, std::string reason) {
    list_.unreadable.push_back({shown_path(relative), std::move(reason)});
  }

  std::string project_root_;
  const ProjectFiles& project_;
  const ExcludeList& exclude_;
  const FileFound& found_;
  KeptListings* listings_;
  // The directories entered, so that a link loop or a second way into the same directory
  // is walked once.
  std::unordered_set<DirectoryId, DirectoryIdHash> entered_;
  std::vector<Pending> pending_;
  FileList list_;
};

}  // namespace

FileList list_files(const fs::path& project_root, const std::vector<std::string>& roots,
                    const ExcludeList& exclude) {
  return list_files(ProjectFiles(project_root), roots, exclude, FileFound());
}

FileList list_files(const ProjectFiles& project, const std::vector<std::string>& roots,
                    const ExcludeList& exclude, const FileFound& found, KeptListings* listings) {
  Walker walker(project, exclude, found, listings);
  for (const auto& root : roots) {
    walker.walk_root(root);
  }
  return walker.finish();
}

}  // namespace tool
