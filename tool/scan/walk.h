#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/base/entry_kind.h"
#include "tool/scan/glob.h"
#include "tool/scan/open_path.h"

namespace tool {

struct DirectoryId;
struct FileStamp;
class ProjectFiles;

// A file or directory that could not be read, with the system's reason.
struct UnreadablePath {
  // Project-relative with '/'; "." for the project root.
  std::string path;
  std::string reason;
};

// A path left out of the scan on purpose; reported, never dropped in silence.
struct SkippedPath {
  enum class Kind {
    // A link not followed because it leads out of the project.
    kLinkOutside,
    // A file not scanned because it holds a NUL byte near its start.
    kBinary,
  };

  // Project-relative with '/'.
  std::string path;
  Kind kind = Kind::kLinkOutside;
  // Worded for the user: "the link leads out of the project, to /usr/include", "binary (a
  // NUL byte at offset 17)".
  std::string reason;

  // What became of the path, for reports: "not followed" or "not scanned".
  std::string_view what() const { return kind == Kind::kBinary ? "not scanned" : "not followed"; }
};

// Every file under the scan roots.
struct FileList {
  // Project-relative with '/', sorted bytewise, each once.
  std::vector<std::string> files;
  // Sorted by path. Nothing that cannot be read is dropped in silence.
  std::vector<UnreadablePath> unreadable;
  // Sorted by path.
  std::vector<SkippedPath> skipped;
};

// Walks `roots` (project-relative, as resolve_roots gives them) recursively. Excluded paths
// are neither listed nor entered; version-control directories (.git, .hg, .svn) are never
// entered; links are followed only when they lead to a place inside the project (the others
// land in `skipped`), and each real directory is entered once, so link loops end. Sockets,
// pipes and devices are left out. The walk keeps its own stack and opens long paths a piece
// at a time, so a tree of any depth is walked.
FileList list_files(const std::filesystem::path& project_root,
                    const std::vector<std::string>& roots, const ExcludeList& exclude);

// Called with each file's project-relative path as the walk finds it: in the walk's order,
// which is not quite the sorted order, and once more for a file that a second root reaches.
// `last` follows a link at the path only where the walk came to the file through that link,
// having found that it leads inside the project; a file a listing named is to be opened
// without following one.
using FileFound = std::function<void(std::string&& path, LastLink last)>;

// Directory listings carried from one run to the next, as the walk sees them. Looking at a
// directory's stamp costs one call where listing it costs four or five, so a walk of an
// unchanged tree takes its listings from here.
class KeptListings {
 public:
  // Called with each name of a kept listing and its kind, in sorted order.
  using EachName = std::function<void(std::string_view name, EntryKind kind)>;
  // Whether the walk enters the directory of this identity: not when it did already.
  using Enters = std::function<bool(const DirectoryId& id)>;

  virtual ~KeptListings() = default;

  // Whether the directory at `shown` ("." for the project's own), opened as `last` says, is
  // still as it was listed; then the walk takes it as listed (and keeps it for the next run),
  // and when `enters` says so, `each` has its names.
  virtual bool recall(const std::string& shown, LastLink last, const Enters& enters,
                      const EachName& each) = 0;

  // A directory the walk listed whole and anew: `stamp` as it was when the listing began,
  // `names` sorted. One that could not be listed whole is listed anew each time.
  virtual void keep(const std::string& shown, const FileStamp& stamp,
                    const std::vector<ListedName>& names) = 0;
};

// The same walk of the open `project`, whose listings it takes, handing each file to `found` at
// once instead of keeping it in the list, so that the files can be read while the walk goes on.
// The list's `files` stays empty. With `listings`, a directory they recall is not listed again,
// and each one listed whole is kept.
FileList list_files(const ProjectFiles& project, const std::vector<std::string>& roots,
                    const ExcludeList& exclude, const FileFound& found,
                    KeptListings* listings = nullptr);

}  // namespace tool
