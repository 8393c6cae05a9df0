#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tool/lsp/diagnostics.h"
#include "tool/lsp/events.h"
#include "tool/lsp/protocol.h"
#include "tool/lsp/server.h"
#include "tool/lsp/workspace.h"
#include "tool/manifest/errors.h"

namespace tool::lsp {

// The levels of window/logMessage.
enum class LogType { kError = 1, kWarning = 2, kInfo = 3 };

// The server's state and its answers to the client, kept on one thread: the events of the
// input and of background scans come to it through the queue, in order. Messages to the
// client are written to the descriptor `out` (standard output, for a server).
class Session {
 public:
  Session(std::filesystem::path start, const ProjectFinder& find_project,
          std::shared_ptr<EventQueue> queue, int out)
      : start_(std::move(start)),
        find_project_(find_project),
        queue_(std::move(queue)),
        out_(out) {}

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
  // Lexes one project file again, from the editor's text when it is open, as a check reads
  // it; a file a check would not read leaves the index.
  void index_source(const std::string& path);
  void load_manifest(const std::string& text);
  // The manifest from the editor when it is open there, else from the disk, by a check's
  // rules: one missing, refused or unreadable is the manifest's error.
  void reload_manifest();
  void start_scan();
  // When a file's diagnostics are sent: always (its text changed in the editor), when they
  // differ from those the editor holds (its tags may have changed), or, after a manifest
  // edit that left every file's tags as they were, only when its verdicts differ too.
  enum class Send { kAlways, kIfChanged, kIfVerdictsChanged };

  void publish(const std::string& path, json diagnostics);
  void publish_file(const std::string& path, FileDiagnostics& pass, Send when);
  void publish_file(const std::string& path);
  void publish_files(Send when);
  // The ids of the manifest held, or nothing without one.
  std::optional<std::vector<std::string>> declared_ids() const;
  void publish_manifest();
  bool is_open(const std::string& path) const;

  void send(const json& message);
  void respond(const json& id, json result);
  void respond_error(const json& id, ErrorCode code, const std::string& message);
  void log(LogType type, const std::string& message);

  std::filesystem::path start_;
  const ProjectFinder& find_project_;
  std::shared_ptr<EventQueue> queue_;
  int out_;
  std::optional<Workspace> workspace_;
  bool can_watch_files_ = false;
  std::optional<ManifestError> manifest_error_;
  // Why the folder's own manifest, which the search refused, is never read: another user
  // could have written it.
  std::optional<ManifestError> untrusted_;
  json published_manifest_;

  // The diagnostics last sent for each file that has some, and the verdicts they came
  // from, by project-relative path, so that they are cleared when they go.
  struct Published {
    json diagnostics;
    std::string verdicts;
  };

  std::map<std::string, Published> published_;
  // The ids declared when the files' diagnostics were last made: what the manifest says of
  // a tag depends on them alone.
  std::optional<std::vector<std::string>> diagnosed_ids_;
  // The URI an open file was opened under, by project-relative path.
  std::map<std::string, std::string> client_uris_;
  bool scanned_ = false;
  std::uint64_t scan_generation_ = 0;
  bool shutdown_ = false;
  std::set<std::string> cancelled_;
  std::int64_t next_request_id_ = 1;
  std::optional<int> exit_status_;
};

}  // namespace tool::lsp
