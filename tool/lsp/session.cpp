/*
 * Turns batches of queued events into answers on the output descriptor. A frame passes from
 * handle() through on_frame(), which parses it, and on_message(), which tells requests from
 * notifications, to on_request() or on_notification(); replies and log lines leave through send().
 * `workspace_` is empty until initialize() fills it and `shutdown_` is set by the shutdown
 * request; the two decide what is accepted. Once `exit_status_` is set, no further event is
 * handled.
 */
#include "tool/lsp/session.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "tool/base/json_text.h"
#include "tool/lsp/channel.h"
#include "tool/lsp/code_action.h"
#include "tool/lsp/completion.h"
#include "tool/lsp/hover.h"
#include "tool/lsp/initialize.h"
#include "tool/lsp/navigation.h"
#include "tool/manifest/manifest.h"
#include "tool/report/version.h"

namespace tool::lsp {

namespace {

// The requests answered from the workspace alone, without changing it.
using Query = json (*)(const Workspace&, const json&);

struct QueryRow {
  std::string_view method;
  Query answer;
};

// The size must equal the number of rows: a larger one would leave a row with an empty name and a
// null function, which a request with the method "" would call.
constexpr std::array<QueryRow, 6> kQueries = {{
    {"textDocument/definition", definition},
    {"textDocument/references", references},
    {"textDocument/hover", hover},
    {"textDocument/completion", completion},
    {"textDocument/codeAction", code_actions},
    {"workspace/symbol", workspace_symbols},
}};

}  // namespace

void Session::handle(std::vector<Event> events) {
  // A cancellation read together with its request is seen before the request is answered.
  for (const Event& event : events) {
    const auto* frame = std::get_if<Frame>(&event);
    // Only a body that names the method is parsed twice, not every document sent.
    if (frame == nullptr || frame->body.find("$/cancelRequest") == std::string::npos) {
      continue;
    }
    json message;
    try {
      message = parse_json_text(frame->body);
    } catch (const JsonTextError&) {
      continue;  // Answered as it comes.
    }
    if (message.is_object() && message.value("method", "") == "$/cancelRequest" &&
        message.contains("params") && message["params"].contains("id")) {
      // The dumped form keeps the ids 1 and "1" apart.
      cancelled_.insert(message["params"]["id"].dump());
    }
  }
  for (Event& event : events) {
    // Set by an `exit` or a failed write; the rest of the batch is dropped.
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
  // A cancellation holds for its own batch only, so an id the client uses again later is answered.
  cancelled_.clear();
}

void Session::on_frame(const Frame& frame) {
  if (!frame.error.empty()) {
    // No id can be read from a broken frame, so it is logged, not answered.
    log(LogType::kWarning, frame.error);
    return;
  }
  json message;
  try {
    message = parse_json_text(frame.body);
  } catch (const JsonTextError& error) {
    respond_error(
        nullptr, ErrorCode::kParseError,
        fmt::format("the message is {} ({} bytes): {}", error.too_deep() ? "refused" : "no JSON",
                    frame.body.size(), error.what()));
    return;
  }
  if (!message.is_object()) {
    respond_error(nullptr, ErrorCode::kInvalidRequest, "a message must be a JSON object");
    return;
  }
  on_message(message);
}

void Session::on_message(const json& message) {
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
    // A notification gets no response in JSON-RPC, so its failures go to the log.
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
    // The result is complete before respond() sends anything, so a request that throws gets only
    // its error response. The handlers go from the narrow types to the broad one: std::exception
    // would also catch the two above it.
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

// The order of the checks matters: initialize() comes first because it creates the workspace the
// others need, and it refuses a repeat itself. After shutdown every other method is refused, a
// second shutdown included.
json Session::on_request(const std::string& method, const json& params) {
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

void Session::on_notification(const std::string& method, const json& params) {
  // Taken in any state: an `exit` before initialize or without shutdown ends with status 1.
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

json Session::initialize(const json& params) {
  if (workspace_) {
    throw RequestError(ErrorCode::kInvalidRequest, "initialize was sent twice");
  }
  std::filesystem::path root = client_root(params).value_or(start_);
  try {
    // When the search throws, `root` keeps the client's folder, or `start_`, and the server runs
    // there.
    root = find_project_(root);
  } catch (const ManifestError& error) {
    log(LogType::kWarning,
        fmt::format("{}; serving {} without one", error.message(), root.string()));
    std::error_code status_error;
    // symlink_status looks at the entry itself, so a link whose target is gone counts as a
    // manifest here; a missing entry does not.
    if (std::filesystem::exists(
            std::filesystem::symlink_status(root / kManifestName, status_error))) {
      untrusted_ = error;
    }
  }
  workspace_.emplace(Workspace{ProjectIndex(root), DocumentStore(), agreed_encoding(params)});
  const json& client = params.value("capabilities", json::object());
  // Each contains() guards the lookup after it: [] on a const json must not be given a missing
  // key.
  can_watch_files_ =
      client.contains("workspace") && client["workspace"].contains("didChangeWatchedFiles") &&
      client["workspace"]["didChangeWatchedFiles"].value("dynamicRegistration", false);
  if (untrusted_) {
    manifest_error_ = untrusted_;
  } else {
    reload_manifest();
  }
  start_scan();
  return {{"capabilities", capabilities(workspace_->encoding)},
          {"serverInfo", {{"name", "quillmark"}, {"version", tool_version()}}}};
}

// Runs on the client's `initialized`. The id comes from the server's own counter and may equal one
// of the client's; on_message() drops the response, knowing it by its lack of a method.
void Session::register_file_watch() {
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

void Session::send(const json& message) {
  // Texts of the project may hold invalid UTF-8; it goes out as U+FFFD.
  const std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
  if (!write_all(out_, frame_message(body))) {
    exit_status_ = 1;  // The client is gone.
  }
}

void Session::respond(const json& id, json result) {
  // `result` is sent even when null, as for shutdown: a success response must have one.
  send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Session::respond_error(const json& id, ErrorCode code, const std::string& message) {
  send({{"jsonrpc", "2.0"},
        {"id", id},
        {"error", {{"code", static_cast<int>(code)}, {"message", message}}}});
}

// Sent without an id, as a notification, so the client owes no answer.
void Session::log(LogType type, const std::string& message) {
  send({{"jsonrpc", "2.0"},
        {"method", "window/logMessage"},
        {"params", {{"type", static_cast<int>(type)}, {"message", message}}}});
}

}  // namespace tool::lsp
