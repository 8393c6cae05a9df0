/*
 * Keeps the tags of a project's files in memory, with the evidence for each id counted from them.
 * `files_` holds the scan of each file that has something to report, and `evidence_` is derived
 * from it: both change together in set_file() and remove_file(), through count(). A rescan asks
 * language_for() whether and how a file is read, lexes the text and hands the tags to set_file().
 * Before a manifest is set no file has a language, so a rescan only removes.
 */
#include "tool/lsp/project_index.h"

#include <algorithm>

#include "tool/lex/shebang.h"
#include "tool/lsp/file_uri.h"

namespace tool::lsp {

namespace {

// How far a file is searched for a NUL byte to call it binary, as the scan does.
constexpr std::size_t kBinaryProbeSize = 8192;

// `full` relative to `root`, both lexically normal, or nothing when it is not below it.
std::optional<std::string> below(const std::filesystem::path& full,
                                 const std::filesystem::path& root) {
  const std::string root_text = root.generic_string();
  const std::string full_text = full.generic_string();
  // The character after the root must be '/': with root "/work/app", "/work/app/src/a.c" gives
  // "src/a.c", while "/work/app2/a.c" has '2' there and gives nothing. The root itself gives
  // nothing either.
  if (full_text.size() <= root_text.size() || !full_text.starts_with(root_text) ||
      full_text[root_text.size()] != '/') {
    return std::nullopt;
  }
  return full_text.substr(root_text.size() + 1);
}

std::filesystem::path real_path(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
  return error ? path : directory_path(real);
}

// An empty root covers the whole project; "src" covers "src" and "src/a.c" but not "srcs/a.c".
bool under_root(std::string_view path, std::string_view root) {
  return root.empty() || path == root ||
         (path.starts_with(root) && path.size() > root.size() && path[root.size()] == '/');
}

}  // namespace

bool ProjectIndex::set_manifest(Manifest manifest, std::vector<std::string> roots,
                                std::string text) {
  // Compared before the moves below, while stages() still answers for the manifest held.
  const bool stages_changed = manifest.stages.names() != stages().names();
  exclude_.emplace(manifest.exclude);
  manifest_ = std::move(manifest);
  roots_ = std::move(roots);
  manifest_text_ = std::move(text);
  manifest_lines_ = LineIndex(manifest_text_);
  if (stages_changed) {
    // The paths are copied because rescan_file() erases and inserts entries of `files_`, which
    // would break a loop over it. The new manifest is already in place, so its stages and rules
    // apply.
    std::vector<std::string> held;
    for (const auto& [path, scan] : files_) {
      held.push_back(path);
    }
    for (const std::string& path : held) {
      rescan_file(path);
    }
  }
  return stages_changed;
}

const StageTable& ProjectIndex::stages() const {
  static const StageTable kBuiltIns;
  return manifest_ ? manifest_->stages : kBuiltIns;
}

ProjectIndex::ProjectIndex(const std::filesystem::path& root)
    : project_(std::make_shared<const ProjectFiles>(directory_path(root))),
      real_root_(real_path(project_->root())) {}

std::optional<std::string> ProjectIndex::relative_path(const std::filesystem::path& path) const {
  const std::filesystem::path full = directory_path(path);
  if (auto relative = below(full, project_->root())) {
    return relative;
  }
  // Only a path that is no file of the project as named costs the look-ups of its links.
  return below(real_path(full), real_root_);
}

std::optional<Language> ProjectIndex::language_for(std::string_view path,
                                                   std::string_view text) const {
  if (!manifest_ || path == kManifestName) {
    return std::nullopt;
  }
  if (std::none_of(roots_.begin(), roots_.end(),
                   [&](const std::string& root) { return under_root(path, root); })) {
    return std::nullopt;
  }
  // The walk enters no excluded directory, so a path is out when any of its parents is.
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
       slash = path.find('/', slash + 1)) {
    // For "a/b/c.cpp" this tests "a" and "a/b"; the whole path is tested after the loop.
    if (exclude_->excludes(path.substr(0, slash))) {
      return std::nullopt;
    }
  }
  if (exclude_->excludes(path)) {
    return std::nullopt;
  }
  const auto slash = path.rfind('/');
  const auto name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
  std::optional<Language> language = manifest_->extensions.language_for(name);
  // As the scan reads a file without an extension: by its "#!" line.
  if (!language && !extension_of(name)) {
    language = shebang_language(text);
  }
  // The walk follows no link out of the project; opening tells without reading anything.
  if (!language || project_->open(std::string(path)).leads_out()) {
    return std::nullopt;
  }
  return language;
}

// Adds one scan's tags or takes them back. The file must be in `files_` both ways, since the sets
// of paths point to its key there, and a removal must pass the very scan that was added: the
// counts are unsigned and would wrap below zero.
void ProjectIndex::count(const std::string& path, const TagScan& scan, bool add) {
  for (const Tag& tag : scan.tags) {
    IdEvidence& evidence = evidence_[tag.id];
    if (evidence.counts.size() <= stage_index(tag.stage)) {
      evidence.counts.resize(stage_index(tag.stage) + 1);
    }
    auto& counted = evidence.counts[stage_index(tag.stage)];
    counted = add ? counted + 1 : counted - 1;
  }
  const auto key = files_.find(path);
  // On removal all counts are already lowered, so with an id tagged twice in the file the first
  // tag may erase the evidence and the second then finds none.
  for (const Tag& tag : scan.tags) {
    const auto found = evidence_.find(tag.id);
    if (add) {
      found->second.files.insert(key->first);
    } else if (found != evidence_.end()) {
      found->second.files.erase(key->first);
      const auto& counts = found->second.counts;
      if (std::all_of(counts.begin(), counts.end(), [](std::size_t n) { return n == 0; })) {
        evidence_.erase(found);
      }
    }
  }
}

void ProjectIndex::set_file(const std::string& path, TagScan scan) {
  // The old counts go first. This may destroy the key in `files_`, so `path` must not refer to it.
  remove_file(path);
  if (scan.tags.empty() && scan.malformed.empty() && scan.malformed_unlisted.count == 0) {
    return;
  }
  files_.emplace(path, std::move(scan));
  count(path, files_.find(path)->second, true);
}

void ProjectIndex::remove_file(const std::string& path) {
  const auto found = files_.find(path);
  if (found == files_.end()) {
    return;
  }
  // Done before the erase, which frees the scan and the key that count() uses.
  count(path, found->second, false);
  files_.erase(found);
}

void ProjectIndex::rescan_file(const std::string& path) {
  const auto slash = path.rfind('/');
  // Only a file without an extension is read before its language is known, for its "#!" line.
  if (!language_for(path, {}) &&
      extension_of(path.substr(slash == std::string::npos ? 0 : slash + 1))) {
    remove_file(path);
    return;
  }
  std::string text;
  // A true result from read() means there is no usable text. Without a NUL, find() gives npos,
  // which is above the limit; a NUL at 8191 makes the file binary, one at 8192 does not.
  if (project_->read(path, text) || text.find('\0') < kBinaryProbeSize) {
    remove_file(path);
    return;
  }
  const auto language = language_for(path, text);
  if (!language) {
    remove_file(path);
    return;
  }
  set_file(path, scan_text(*language, text, stages()));
}

void ProjectIndex::replace_all(ScanResult scan,
                               const std::function<bool(const std::string&)>& keep) {
  // Collected first, since removing inside the loop would invalidate its iterator. Files the scan
  // does not list disappear this way.
  std::vector<std::string> gone;
  for (const auto& [path, tags] : files_) {
    if (!keep(path)) {
      gone.push_back(path);
    }
  }
  for (const auto& path : gone) {
    remove_file(path);
  }
  for (FileScan& file : scan.files) {
    if (!keep(file.path)) {
      set_file(file.path,
               {std::move(file.tags), std::move(file.malformed), file.malformed_unlisted});
    }
  }
}

const TagScan* ProjectIndex::file(std::string_view path) const {
  const auto found = files_.find(path);
  return found == files_.end() ? nullptr : &found->second;
}

const IdEvidence* ProjectIndex::evidence(std::string_view id) const {
  // Unlike `files_`, this map has no lookup by string_view, so a string is made.
  const auto found = evidence_.find(std::string(id));
  return found == evidence_.end() ? nullptr : &found->second;
}

}  // namespace tool::lsp
