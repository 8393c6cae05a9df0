#include "tool/lsp/server.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "tool/lsp/channel.h"
#include "tool/lsp/code_action.h"
#include "tool/lsp/completion.h"
#include "tool/lsp/diagnostics.h"
#include "tool/lsp/file_uri.h"
#include "tool/lsp/hover.h"
#include "tool/lsp/navigation.h"
#include "tool/lsp/protocol.h"
#include "tool/lsp/workspace.h"
#include "tool/manifest/manifest.h"
#include "tool/report/version.h"
#include "tool/scan/read_file.h"
#include "tool/scan/roots.h"
#include "tool/scan/scan.h"

namespace tool::lsp {

namespace {

enum class LogType { kError = 1, kWarning = 2, kInfo = 3 };

// The requests answered from the workspace alone, without changing it.
using Query = json (*)(const Workspace&, const json&);

struct QueryRow {
  std::string_view method;
  Query answer;
};

constexpr std::array<QueryRow, 6> kQueries = {{
    {"textDocument/definition", definition},
    {"textDocument/references", references},
    {"textDocument/hover", hover},
    {"textDocument/completion", completion},
    {"textDocument/codeAction", code_actions},
    {"workspace/symbol", workspace_symbols},
}};

json capabilities(PositionEncoding encoding) {
  return {
      {"positionEncoding", encoding == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync",
       {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"hoverProvider", true},
      {"completionProvider", {{"triggerCharacters", {"[", ">"}}}},
      {"workspaceSymbolProvider", true},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
  };
}

PositionEncoding agreed_encoding(const json& params) {
  const json* offered = nullptr;
  if (params.contains("capabilities") && params["capabilities"].contains("general")) {
    const json& general = params["capabilities"]["general"];
    if (general.contains("positionEncodings") && general["positionEncodings"].is_array()) {
      offered = &general["positionEncodings"];
    }
  }
  if (offered != nullptr &&
      std::find(offered->begin(), offered->end(), "utf-8") != offered->end()) {
    return PositionEncoding::kUtf8;
  }
  return PositionEncoding::kUtf16;
}

// The directory the client opened: its first workspace folder, else its root.
std::optional<std::filesystem::path> client_root(const json& params) {
  if (params.contains("workspaceFolders") && params["workspaceFolders"].is_array() &&
      !params["workspaceFolders"].empty()) {
    return path_of_uri(params["workspaceFolders"][0].value("uri", ""));
  }
  if (params.contains("rootUri") && params["rootUri"].is_string()) {
    return path_of_uri(params["rootUri"].get<std::string>());
  }
  if (params.contains("rootPath") && params["rootPath"].is_string()) {
    return std::filesystem::path(params["rootPath"].get<std::string>());
  }
  return std::nullopt;
}

class Server {
 public:
  Server(std::filesystem::path start, const ProjectFinder& find_project,
         std::shared_ptr<EventQueue> queue)
      : start_(std::move(start)), find_project_(find_project), queue_(std::move(queue)) {}

  // Handles a batch of events in order; cancellations in it apply to the requests before them
  // that are not answered yet.
  void handle(std::vector<Event> events);

  // The status to exit with, once the server is done.
  std::optional<int> exit_status() const { return exit_status_; }

 private:
  void on_frame(const Frame& frame);
  void on_message(const json& message);
  void on_scan(ScanFinished& finished);
  json on_request(const std::string& method, const json& params);
  void on_notification(const std::string& method, const json& params);

  json initialize(const json& params);
  void did_open(const json& params);
  void did_change(const json& params);
  void did_save(const json& params);
  void did_close(const json& params);
  void watched_files_changed(const json& params);
  void register_file_watch();

  // Reads the editor's (or the disk's) text of a file into the index and publishes what it
  // finds; the manifest is parsed again instead.
  void refresh(const std::string& path);
  void load_manifest(const std::string& text);
  void start_scan();
  void publish(const std::string& path, json diagnostics);
  void publish_open_files();
  void publish_manifest();
  bool is_open(const std::string& path) const;

  void send(const json& message);
  void respond(const json& id, json result);
  void respond_error(const json& id, ErrorCode code, const std::string& message);
  void log(LogType type, const std::string& message);

  std::filesystem::path start_;
  const ProjectFinder& find_project_;
  std::shared_ptr<EventQueue> queue_;
  std::optional<Workspace> workspace_;
  bool can_watch_files_ = false;
  std::optional<ManifestError> manifest_error_;
  json published_manifest_;
  bool scanned_ = false;
  std::uint64_t scan_generation_ = 0;
  bool shutdown_ = false;
  std::set<std::string> cancelled_;
  std::int64_t next_request_id_ = 1;
  std::optional<int> exit_status_;
};

void Server::handle(std::vector<Event> events) {
  // A cancellation read together with its request is seen before the request is answered.
  for (const Event& event : events) {
    const auto* frame = std::get_if<Frame>(&event);
    if (frame == nullptr || !frame->error.empty()) {
      continue;
    }
    const json message = json::parse(frame->body, nullptr, false);
    if (message.is_object() && message.value("method", "") == "$/cancelRequest" &&
        message.contains("params") && message["params"].contains("id")) {
      cancelled_.insert(message["params"]["id"].dump());
    }
  }
  for (Event& event : events) {
    if (exit_status_) {
      return;
    }
    if (auto* frame = std::get_if<Frame>(&event)) {
      on_frame(*frame);
    } else if (auto* finished = std::get_if<ScanFinished>(&event)) {
      on_scan(*finished);
    } else {
      exit_status_ = shutdown_ ? 0 : 1;
    }
  }
  cancelled_.clear();
}

void Server::on_frame(const Frame& frame) {
  if (!frame.error.empty()) {
    log(LogType::kWarning, frame.error);
    return;
  }
  const json message = json::parse(frame.body, nullptr, false);
  if (message.is_discarded()) {
    respond_error(nullptr, ErrorCode::kParseError,
                  fmt::format("the message is no JSON ({} bytes)", frame.body.size()));
    return;
  }
  if (!message.is_object()) {
    respond_error(nullptr, ErrorCode::kInvalidRequest, "a message must be a JSON object");
    return;
  }
  on_message(message);
}

void Server::on_message(const json& message) {
  const bool has_id = message.contains("id");
  if (!message.contains("method") || !message["method"].is_string()) {
    if (!has_id) {
      respond_error(nullptr, ErrorCode::kInvalidRequest, "a message needs a \"method\"");
    }
    return;  // A response to a request of ours; nothing waits for it.
  }
  const std::string method = message["method"].get<std::string>();
  const json params = message.value("params", json::object());
  if (!has_id) {
    try {
      on_notification(method, params);
    } catch (const RequestError& error) {
      log(LogType::kWarning, fmt::format("{}: {}", method, error.what()));
    } catch (const std::exception& error) {
      log(LogType::kError, fmt::format("{} failed: {}", method, error.what()));
    }
    return;
  }
  const json& id = message["id"];
  if (cancelled_.contains(id.dump())) {
    respond_error(id, ErrorCode::kRequestCancelled, fmt::format("{} was cancelled", method));
    return;
  }
  try {
    respond(id, on_request(method, params));
  } catch (const RequestError& error) {
    respond_error(id, error.code(), error.what());
  } catch (const json::exception& error) {
    respond_error(id, ErrorCode::kInvalidParams,
                  fmt::format("{}: malformed params: {}", method, error.what()));
  } catch (const std::exception& error) {
    respond_error(id, ErrorCode::kInternalError,
                  fmt::format("{} failed: {}", method, error.what()));
  }
}

json Server::on_request(const std::string& method, const json& params) {
  if (method == "initialize") {
    return initialize(params);
  }
  if (!workspace_) {
    throw RequestError(ErrorCode::kServerNotInitialized,
                       fmt::format("{} before initialize", method));
  }
  if (shutdown_) {
    throw RequestError(ErrorCode::kInvalidRequest, fmt::format("{} after shutdown", method));
  }
  if (method == "shutdown") {
    shutdown_ = true;
    return nullptr;
  }
  const auto row = std::find_if(kQueries.begin(), kQueries.end(),
                                [&](const QueryRow& query) { return query.method == method; });
  if (row == kQueries.end()) {
    throw RequestError(ErrorCode::kMethodNotFound, fmt::format("unknown method {}", method));
  }
  return row->answer(*workspace_, params);
}

void Server::on_notification(const std::string& method, const json& params) {
  if (method == "exit") {
    exit_status_ = shutdown_ ? 0 : 1;
    return;
  }
  if (!workspace_ || shutdown_) {
    return;
  }
  if (method == "initialized") {
    register_file_watch();
  } else if (method == "textDocument/didOpen") {
    did_open(params);
  } else if (method == "textDocument/didChange") {
    did_change(params);
  } else if (method == "textDocument/didSave") {
    did_save(params);
  } else if (method == "textDocument/didClose") {
    did_close(params);
  } else if (method == "workspace/didChangeWatchedFiles") {
    watched_files_changed(params);
  }
  // Others, $/cancelRequest and $/setTrace among them, need nothing here.
}

json Server::initialize(const json& params) {
  if (workspace_) {
    throw RequestError(ErrorCode::kInvalidRequest, "initialize was sent twice");
  }
  std::filesystem::path root = client_root(params).value_or(start_);
  try {
    root = find_project_(root);
  } catch (const ManifestError& error) {
    log(LogType::kWarning,
        fmt::format("{}; serving {} without one", error.message(), root.string()));
  }
  workspace_.emplace(Workspace{ProjectIndex(root), DocumentStore(), agreed_encoding(params)});
  const json& client = params.value("capabilities", json::object());
  can_watch_files_ =
      client.contains("workspace") && client["workspace"].contains("didChangeWatchedFiles") &&
      client["workspace"]["didChangeWatchedFiles"].value("dynamicRegistration", false);
  std::string text;
  if (!read_whole_file((root / kManifestName).string(), text)) {
    load_manifest(text);
  } else {
    manifest_error_.emplace(SourcePosition{std::string(kManifestName)},
                            "no manifest in the project; run quillmark init to write one");
  }
  start_scan();
  return {{"capabilities", capabilities(workspace_->encoding)},
          {"serverInfo", {{"name", "quillmark"}, {"version", tool_version()}}}};
}

void Server::register_file_watch() {
  if (!can_watch_files_) {
    return;
  }
  json watcher = {{"globPattern", "**/*"}};
  json registration = {{"id", "quillmark-files"},
                       {"method", "workspace/didChangeWatchedFiles"},
                       {"registerOptions", {{"watchers", json::array({watcher})}}}};
  send({{"jsonrpc", "2.0"},
        {"id", next_request_id_++},
        {"method", "client/registerCapability"},
        {"params", {{"registrations", json::array({registration})}}}});
}

bool Server::is_open(const std::string& path) const {
  return workspace_->documents.find(workspace_->uri_of(path)) != nullptr;
}

void Server::did_open(const json& params) {
  const json& document = params.at("textDocument");
  const std::string uri = document.at("uri").get<std::string>();
  const std::string path = workspace_->path_of(uri);
  workspace_->documents.open(uri, document.at("text").get<std::string>(),
                             document.value("version", std::int64_t{0}));
  refresh(path);
}

void Server::did_change(const json& params) {
  const json& document = params.at("textDocument");
  const std::string uri = document.at("uri").get<std::string>();
  const std::string path = workspace_->path_of(uri);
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

void Server::did_save(const json& params) {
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

void Server::did_close(const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const std::string path = workspace_->path_of(uri);
  workspace_->documents.close(uri);
  if (path == kManifestName) {
    refresh(path);
    return;
  }
  // The disk's text counts again, and the diagnostics of unsaved text go with the editor's.
  workspace_->index.rescan_file(path);
  publish(path, json::array());
  publish_manifest();
}

void Server::watched_files_changed(const json& params) {
  bool manifest_changed = false;
  for (const json& change : params.at("changes")) {
    const auto path = path_of_uri(change.at("uri").get<std::string>());
    const auto relative = path ? workspace_->index.relative_path(*path) : std::nullopt;
    if (!relative || is_open(*relative)) {
      continue;  // The editor's text of an open file is newer than the disk's.
    }
    if (*relative == kManifestName) {
      manifest_changed = true;
    } else {
      workspace_->index.rescan_file(*relative);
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

void Server::refresh(const std::string& path) {
  const Source source = workspace_->source(path);
  if (path == kManifestName) {
    load_manifest(source.text);
    publish_open_files();
    publish_manifest();
    return;
  }
  const auto language = workspace_->index.language_for(path);
  if (language) {
    workspace_->index.set_file(path, scan_text(*language, source.text));
  } else {
    workspace_->index.remove_file(path);
  }
  publish(path, file_diagnostics(*workspace_, path));
  publish_manifest();
}

void Server::load_manifest(const std::string& text) {
  try {
    Manifest manifest = parse_manifest(text);
    auto roots = resolve_roots(workspace_->index.root(), manifest);
    workspace_->index.set_manifest(std::move(manifest), std::move(roots), text);
    manifest_error_.reset();
  } catch (const ManifestError& error) {
    // The last manifest that parsed stays, so that hover and completion go on working.
    manifest_error_ = error;
  }
}

void Server::start_scan() {
  const Manifest* manifest = workspace_->index.manifest();
  if (manifest == nullptr) {
    return;
  }
  const std::uint64_t generation = ++scan_generation_;
  // The scan works on copies, as the index may change while it runs.
  std::thread([queue = queue_, root = workspace_->index.root(), manifest = *manifest,
               roots = workspace_->index.roots(), generation] {
    const auto began = std::chrono::steady_clock::now();
    ScanFinished finished{generation, std::nullopt, {}, {}};
    try {
      finished.result = scan_project(root, manifest, roots);
    } catch (const std::exception& error) {
      finished.error = error.what();
    }
    finished.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    queue->push({std::move(finished)});
  }).detach();
}

void Server::on_scan(ScanFinished& finished) {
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
  publish_open_files();
  publish_manifest();
}

void Server::publish(const std::string& path, json diagnostics) {
  json params = {{"uri", workspace_->uri_of(path)}, {"diagnostics", std::move(diagnostics)}};
  if (const Document* document = workspace_->documents.find(params["uri"].get<std::string>())) {
    params["version"] = document->version;
  }
  send({{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", params}});
}

void Server::publish_open_files() {
  for (const std::string& uri : workspace_->documents.uris()) {
    const auto path = path_of_uri(uri);
    const auto relative = path ? workspace_->index.relative_path(*path) : std::nullopt;
    if (relative && *relative != kManifestName) {
      publish(*relative, file_diagnostics(*workspace_, *relative));
    }
  }
}

void Server::publish_manifest() {
  json diagnostics =
      manifest_diagnostics(*workspace_, manifest_error_ ? &*manifest_error_ : nullptr, scanned_);
  // Most edits leave the manifest's findings as they were; the editor hears of changes only.
  if (diagnostics == published_manifest_) {
    return;
  }
  published_manifest_ = diagnostics;
  publish(std::string(kManifestName), std::move(diagnostics));
}

void Server::send(const json& message) {
  // Texts of the project may hold invalid UTF-8; it goes out as U+FFFD.
  const std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
  if (!write_all(STDOUT_FILENO, frame_message(body))) {
    exit_status_ = 1;  // The client is gone.
  }
}

void Server::respond(const json& id, json result) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::respond_error(const json& id, ErrorCode code, const std::string& message) {
  send({{"jsonrpc", "2.0"},
        {"id", id},
        {"error", {{"code", static_cast<int>(code)}, {"message", message}}}});
}

void Server::log(LogType type, const std::string& message) {
  send({{"jsonrpc", "2.0"},
        {"method", "window/logMessage"},
        {"params", {{"type", static_cast<int>(type)}, {"message", message}}}});
}

}  // namespace

int serve_language_server(const std::filesystem::path& start, const ProjectFinder& find_project) {
  auto queue = std::make_shared<EventQueue>();
  start_reading(STDIN_FILENO, queue);
  Server server(start, find_project, queue);
  while (!server.exit_status()) {
    server.handle(queue->take());
  }
  return *server.exit_status();
}

}  // namespace tool::lsp
