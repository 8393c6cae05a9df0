#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tool/lex/tags.h"
#include "tool/lsp/positions.h"
#include "tool/manifest/manifest.h"
#include "tool/scan/glob.h"
#include "tool/scan/project_files.h"
#include "tool/scan/scan.h"

namespace tool::lsp {

// What the project holds for one id: its evidence counted by stage, and the files that name it.
struct IdEvidence {
  // Indexed by stage_index(), as long as the highest stage counted needs; a tag repeated on
  // its line counts once, as in a check.
  std::vector<std::size_t> counts;
  // Project-relative paths, sorted; they point into the index's own keys.
  std::set<std::string_view> files;

  // The evidence of `stage`: 0 for a stage never counted.
  std::size_t count(Stage stage) const {
    return stage_index(stage) < counts.size() ? counts[stage_index(stage)] : 0;
  }
};

// The project's tags in memory, kept current file by file: from the editor's text for the
// files open there, from the disk for the others. Holds the last manifest that parsed, so
// that a manifest broken while it is edited leaves hover and completion working.
class ProjectIndex {
 public:
  // `root` as the client named it; a link to the project is kept, so that the URIs sent back
  // are those the editor knows.
  explicit ProjectIndex(const std::filesystem::path& root);

  // The project's directory, which holds quillmark.toml.
  const std::filesystem::path& root() const { return project_->root(); }

  // Where the project's files are read from, by the rules of a check: never through a link
  // out of the project.
  const ProjectFiles& project() const { return *project_; }

  // The same, for a background scan that may outlive the index: it only reads through it, as
  // the index does, from any thread.
  std::shared_ptr<const ProjectFiles> shared_project() const { return project_; }

  // The last manifest that parsed and whose roots exist, or null before the first.
  const Manifest* manifest() const { return manifest_ ? &*manifest_ : nullptr; }

  // The text that manifest was read from, where its requirements' lines are.
  const std::string& manifest_text() const { return manifest_text_; }

  const LineIndex& manifest_lines() const { return manifest_lines_; }

  // Takes a manifest that parsed, with its checked scan roots (resolve_roots). When its stages'
  // names are not those of the manifest held, the files' tags were found with other stage
  // words: each file held is read from the disk again, and it returns true so that the caller
  // can lex the editor's open documents again too.
  bool set_manifest(Manifest manifest, std::vector<std::string> roots, std::string text);

  // The stages of the manifest held, or the four built-ins before the first: the words the
  // files are lexed with.
  const StageTable& stages() const;

  // The scan roots of the manifest held, project-relative.
  const std::vector<std::string>& roots() const { return roots_; }

  // `path` relative to the project with '/', or nothing when it lies outside. A path through a
  // symbolic link counts when its real place is in the project's real place: an editor may
  // name a file by either, whichever way the project was opened.
  std::optional<std::string> relative_path(const std::filesystem::path& path) const;

  // The language a project file whose text is `text` is read as, or nothing when a check would
  // not read it: no manifest yet, the manifest itself, outside the roots, excluded, an unknown
  // extension, or no extension and a first line that names no interpreter, or
  // a link out of the project.
  std::optional<Language> language_for(std::string_view path, std::string_view text) const;

  // Replaces the tags of one file.
  void set_file(const std::string& path, TagScan scan);

  void remove_file(const std::string& path);

  // Reads one file from the disk again, as a check would: the tags of a file that is gone,
  // unreadable, binary, larger than the size limit or not scanned are removed, and a file a
  // check would not read is not read.
  void rescan_file(const std::string& path);

  // Replaces the tags of every file by those of a whole scan, but for the files `keep`
  // names (those open in the editor, whose text there is newer than the disk's).
  void replace_all(ScanResult scan, const std::function<bool(const std::string&)>& keep);

  // The tags of a file, or null when it holds none.
  const TagScan* file(std::string_view path) const;

  // What the project holds for `id`, or null when nothing names it.
  const IdEvidence* evidence(std::string_view id) const;

  // The files with tags, by path.
  const std::map<std::string, TagScan, std::less<>>& files() const { return files_; }

 private:
  void count(const std::string& path, const TagScan& scan, bool add);

  std::shared_ptr<const ProjectFiles> project_;
  // The root with its links resolved.
  std::filesystem::path real_root_;
  std::optional<Manifest> manifest_;
  std::string manifest_text_;
  LineIndex manifest_lines_{std::string_view()};
  std::vector<std::string> roots_;
  std::optional<ExcludeList> exclude_;
  std::map<std::string, TagScan, std::less<>> files_;
  std::unordered_map<std::string, IdEvidence> evidence_;
};

}  // namespace tool::lsp
