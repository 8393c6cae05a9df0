#include <algorithm>
#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "tool/lsp/diagnostics.h"
#include "tool/lsp/file_uri.h"
#include "tool/lsp/session.h"
#include "tool/manifest/manifest.h"
#include "tool/scan/import_sources.h"
#include "tool/scan/roots.h"
#include "tool/scan/scan.h"

// Keeping the index and the editor in step: documents opened, changed, saved and closed,
// files changed on disk, whole scans in the background, and the diagnostics they give.
namespace tool::lsp {

bool Session::is_open(const std::string& path) const {
  return workspace_->documents.find(workspace_->uri_of(path)) != nullptr;
}

void Session::did_open(const json& params) {
  const json& document = params.at("textDocument");
  const std::string uri = document.at("uri").get<std::string>();
  const std::string path = workspace_->path_of(uri);
  // Held under the project's own URI of the file, whichever spelling the editor used; its
  // diagnostics go back under the editor's.
  workspace_->documents.open(workspace_->uri_of(path), document.at("text").get<std::string>(),
                             document.value("version", std::int64_t{0}));
  client_uris_[path] = uri;
  refresh(path);
}

void Session::did_change(const json& params) {
  const json& document = params.at("textDocument");
  const std::string path = workspace_->path_of(document.at("uri").get<std::string>());
  const std::string uri = workspace_->uri_of(path);
  std::vector<TextChange> changes;
  for (const json& change : params.at("contentChanges")) {
    TextChange parsed{std::nullopt, change.at("text").get<std::string>()};
    if (change.contains("range")) {
      parsed.range = range_from_json(change["range"]);
    }
    changes.push_back(std::move(parsed));
  }
  try {
    workspace_->documents.change(uri, document.at("version").get<std::int64_t>(), changes,
                                 workspace_->encoding);
  } catch (const std::invalid_argument& error) {
    log(LogType::kWarning, error.what());
    return;
  }
  refresh(path);
}

void Session::did_save(const json& params) {
  const std::string path =
      workspace_->path_of(params.at("textDocument").at("uri").get<std::string>());
  if (path == kManifestName) {
    // Its roots, exclusions and extensions decide which files hold tags.
    if (!manifest_error_) {
      start_scan();
    }
    publish_manifest();
    return;
  }
  refresh(path);
}

void Session::did_close(const json& params) {
  const std::string path =
      workspace_->path_of(params.at("textDocument").at("uri").get<std::string>());
  workspace_->documents.close(workspace_->uri_of(path));
  if (path == kManifestName) {
    refresh(path);
    client_uris_.erase(path);
    return;
  }
  // The disk's text counts again, and so do its diagnostics instead of the unsaved text's.
  workspace_->index.rescan_file(path);
  publish_file(path);
  client_uris_.erase(path);
  publish_manifest();
}

void Session::watched_files_changed(const json& params) {
  bool manifest_changed = false;
  for (const json& change : params.at("changes")) {
    const auto path = path_of_uri(change.at("uri").get<std::string>());
    const auto relative = path ? workspace_->index.relative_path(*path) : std::nullopt;
    if (!relative || is_open(*relative)) {
      continue;  // The editor's text of an open file is newer than the disk's.
    }
    const Manifest* manifest = workspace_->index.manifest();
    if (*relative == kManifestName ||
        (manifest != nullptr &&
         std::ranges::find(manifest->source_files, *relative) != manifest->source_files.end())) {
      manifest_changed = true;
    } else {
      workspace_->index.rescan_file(*relative);
      if (scanned_) {
        FileDiagnostics pass(*workspace_);
        publish_file(*relative, pass, Send::kIfChanged);
      }
    }
  }
  if (manifest_changed) {
    refresh(std::string(kManifestName));
    if (!manifest_error_) {
      start_scan();
    }
  }
  publish_manifest();
}

void Session::refresh(const std::string& path) {
  if (path == kManifestName) {
    const std::string stages_before = workspace_->index.stages().names();
    reload_manifest();
    // The files' tags are as they were unless the stages changed: only what the manifest says
    // of them may change, and that only with the ids it declares; most edits change a title or
    // a required stage.
    const bool stages_changed = workspace_->index.stages().names() != stages_before;
    // A file with tags of a new stage only, which the index did not hold, is found by a scan.
    if (stages_changed && !manifest_error_) {
      start_scan();
    }
    if (declared_ids() != diagnosed_ids_ || stages_changed) {
      publish_files(Send::kIfVerdictsChanged);
    }
    publish_manifest();
    return;
  }
  index_source(path);
  publish_file(path);
  publish_manifest();
}

void Session::index_source(const std::string& path) {
  // Read as a check reads it, never through a link out of the project; a file a check would
  // not read, excluded say, is not indexed.
  const Source source = workspace_->source(path);
  const auto language = workspace_->index.language_for(path, source.text);
  if (language) {
    workspace_->index.set_file(path, scan_text(*language, source.text, workspace_->index.stages()));
  } else {
    workspace_->index.remove_file(path);
  }
}

void Session::load_manifest(const std::string& text) {
  if (untrusted_) {
    return;
  }
  try {
    // The [[sources]] files are read from the disk, as a run reads them.
    Manifest manifest =
        parse_manifest(text, kManifestName,
                       import_sources(workspace_->index.project(), read_source_declarations(text)));
    auto roots = resolve_roots(workspace_->index.project(), manifest);
    const bool stages_changed =
        workspace_->index.set_manifest(std::move(manifest), std::move(roots), text);
    manifest_error_.reset();
    // The index read the other files from the disk again; the editor's text of the open ones
    // is newer.
    if (stages_changed) {
      // A scan still running lexes with the old stage words: what it finds is dropped.
      ++scan_generation_;
      for (const std::string& uri : workspace_->documents.uris()) {
        const std::string path = workspace_->path_of(uri);
        if (path != kManifestName) {
          index_source(path);
        }
      }
    }
  } catch (const ManifestError& error) {
    // The last manifest that parsed stays, so that hover and completion go on working.
    manifest_error_ = error;
  }
}

void Session::reload_manifest() {
  const std::string path(kManifestName);
  if (const Document* document = workspace_->documents.find(workspace_->uri_of(path))) {
    load_manifest(document->text);
    return;
  }
  InputFile manifest = workspace_->index.project().open(path);
  std::string text;
  if (manifest.read_all(text)) {
    load_manifest(text);
  } else if (manifest.vanished()) {
    manifest_error_.emplace(SourcePosition{path},
                            "no manifest in the project; run quillmark init to write one");
  } else {
    manifest_error_.emplace(SourcePosition{path},
                            fmt::format("cannot read: {}", *manifest.error()));
  }
}

void Session::start_scan() {
  const Manifest* manifest = workspace_->index.manifest();
  if (manifest == nullptr) {
    return;
  }
  const std::uint64_t generation = ++scan_generation_;
  // The scan works on copies, as the index may change while it runs; it reads through the
  // project the index opened, which it holds until it ends, session or not.
  std::thread([queue = queue_, project = workspace_->index.shared_project(), manifest = *manifest,
               roots = workspace_->index.roots(), generation] {
    const auto began = std::chrono::steady_clock::now();
    ScanFinished finished{generation, std::nullopt, {}, {}};
    try {
      finished.result = scan_project(*project, manifest, roots);
    } catch (const std::exception& error) {
      finished.error = error.what();
    }
    finished.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    queue->push({std::move(finished)});
  }).detach();
}

void Session::on_scan(ScanFinished& finished) {
  if (finished.generation != scan_generation_) {
    return;
  }
  if (!finished.result) {
    log(LogType::kError, fmt::format("the project could not be scanned: {}", finished.error));
    return;
  }
  const std::size_t files_scanned = finished.result->files_scanned;
  workspace_->index.replace_all(std::move(*finished.result),
                                [&](const std::string& path) { return is_open(path); });
  scanned_ = true;
  log(LogType::kInfo, fmt::format("indexed {} files ({} with tags) in {} ms", files_scanned,
                                  workspace_->index.files().size(), finished.took.count()));
  publish_files(Send::kIfChanged);
  publish_manifest();
}

void Session::publish(const std::string& path, json diagnostics) {
  const auto client_uri = client_uris_.find(path);
  json params = {
      {"uri", client_uri == client_uris_.end() ? workspace_->uri_of(path) : client_uri->second},
      {"diagnostics", std::move(diagnostics)}};
  if (const Document* document = workspace_->documents.find(workspace_->uri_of(path))) {
    params["version"] = document->version;
  }
  send({{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", params}});
}

void Session::publish_file(const std::string& path, FileDiagnostics& pass, Send when) {
  const TagScan* scan = workspace_->index.file(path);
  std::string verdicts = scan == nullptr ? std::string() : pass.verdicts(*scan);
  const auto shown = published_.find(path);
  if (when != Send::kAlways) {
    // No verdicts, no diagnostics: a file without findings is not read.
    if (shown == published_.end() && verdicts.empty()) {
      return;
    }
    if (when == Send::kIfVerdictsChanged && shown != published_.end() &&
        shown->second.verdicts == verdicts) {
      return;
    }
  }
  json diagnostics = pass.of(path);
  if (when != Send::kAlways && shown != published_.end() &&
      shown->second.diagnostics == diagnostics) {
    shown->second.verdicts = std::move(verdicts);
    return;
  }
  if (diagnostics.empty()) {
    published_.erase(path);
  } else {
    published_[path] = {diagnostics, std::move(verdicts)};
  }
  publish(path, std::move(diagnostics));
}

void Session::publish_file(const std::string& path) {
  FileDiagnostics pass(*workspace_);
  publish_file(path, pass, Send::kAlways);
}

std::optional<std::vector<std::string>> Session::declared_ids() const {
  const Manifest* manifest = workspace_->index.manifest();
  if (manifest == nullptr) {
    return std::nullopt;
  }
  std::vector<std::string> ids;
  ids.reserve(manifest->requirements.size());
  for (const Requirement& requirement : manifest->requirements) {
    ids.push_back(requirement.id);
  }
  return ids;
}

void Session::publish_files(Send when) {
  diagnosed_ids_ = declared_ids();
  // The files whose diagnostics the editor shows, those open there, and after the first scan
  // every file with findings: each may have gained findings or lost them.
  std::set<std::string> paths;
  for (const auto& [path, published] : published_) {
    paths.insert(path);
  }
  for (const std::string& uri : workspace_->documents.uris()) {
    const auto path = path_of_uri(uri);
    if (const auto relative = path ? workspace_->index.relative_path(*path) : std::nullopt) {
      paths.insert(*relative);
    }
  }
  if (scanned_) {
    for (const auto& [path, scan] : workspace_->index.files()) {
      paths.insert(path);
    }
  }
  paths.erase(std::string(kManifestName));
  FileDiagnostics pass(*workspace_);
  for (const std::string& path : paths) {
    publish_file(path, pass, when);
  }
}

void Session::publish_manifest() {
  json diagnostics =
      manifest_diagnostics(*workspace_, manifest_error_ ? &*manifest_error_ : nullptr, scanned_);
  // Most edits leave the manifest's findings as they were; the editor hears of changes only.
  if (diagnostics == published_manifest_) {
    return;
  }
  published_manifest_ = diagnostics;
  publish(std::string(kManifestName), std::move(diagnostics));
}

}  // namespace tool::lsp
