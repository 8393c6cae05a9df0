// The session as a client's byte stream reaches it: cut by the frame reader, answered on a
// descriptor the test reads back.
#include "tool/lsp/session.h"

#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/scratch.h"
#include "tool/lsp/file_uri.h"
#include "tool/manifest/fingerprint.h"

namespace tool::lsp {
namespace {

// Ties a session to an in-memory output file, so a test puts bytes in with feed() and reads back
// what was written with written(). Members are initialised in the order declared, and session_ is
// built from project_, find_project_, queue_ and out_, so it has to stay after them.
class SessionStream : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(-1, out_) << "memfd_create failed"; }

  void TearDown() override { ::close(out_); }

  // Feeds `bytes` to the session as they would arrive, in one read.
  void feed(std::string_view bytes) {
    std::vector<Event> events;
    for (Frame& frame : read_frames(reader_, bytes)) {
      events.emplace_back(std::move(frame));
    }
    session_.handle(std::move(events));
  }

  // Every message the session wrote, in order.
  std::vector<nlohmann::json> written() const {
    // Seeking to the end gives the size and leaves the offset there, where the next plain write
    // has to land; pread then reads from 0 without moving it. Were the offset left at 0, later
    // replies would overwrite earlier ones.
    std::string bytes(static_cast<std::size_t>(::lseek(out_, 0, SEEK_END)), '\0');
    EXPECT_EQ(static_cast<ssize_t>(bytes.size()), ::pread(out_, bytes.data(), bytes.size(), 0));
    // A fresh reader decodes the output from its first byte, so every call returns the messages of
    // earlier feeds as well; callers pick theirs by id or method.
    FrameReader reader;
    reader.feed(bytes);
    std::vector<nlohmann::json> messages;
    while (auto frame = reader.next()) {
      messages.push_back(nlohmann::json::parse(frame->body));
    }
    return messages;
  }

  tool_test::ScratchDir project_;
  ProjectFinder find_project_ = [](const std::filesystem::path& start) { return start; };
  int out_ = ::memfd_create("session-output", 0);
  FrameReader reader_;
  // Where the session's background scans report, for a test to hand on.
  std::shared_ptr<EventQueue> queue_ = std::make_shared<EventQueue>();
  Session session_{project_.path(), find_project_, queue_, out_};
};

// The message of `messages` that answers the request `id`, or null.
nlohmann::json answer_to(const std::vector<nlohmann::json>& messages, int id) {
  for (const auto& message : messages) {
    // A request that a server sends has an id too, which may equal the one looked for; an answer
    // has no "method".
    if (message.contains("id") && message["id"] == id && !message.contains("method")) {
      return message;
    }
  }
  return nullptr;
}

std::string request(int id, std::string_view method, const nlohmann::json& params) {
  return frame_message(nlohmann::json{
      {"jsonrpc", "2.0"},
      {"id", id},
      {"method", method},
      {"params", params}}.dump());
}

std::string notification(std::string_view method) {
  return frame_message(
      nlohmann::json{{"jsonrpc", "2.0"}, {"method", method}, {"params", nlohmann::json::object()}}
          .dump());
}

// A depth of 2 with "[" and "]" gives [[]]. An empty closing text leaves the nesting open, and
// {"a": as the opening text leaves the innermost key without a value, so such rows are malformed
// beyond their depth too.
std::string nested(std::size_t depth, std::string_view open, std::string_view close) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) {
    text += open;
  }
  for (std::size_t i = 0; i < depth; ++i) {
    text += close;
  }
  return text;
}

// Each row sends a message far past the depth limit and a well-formed request in the same read.
// The first must be refused as a parse error, whatever part of it nests, and the second must still
// get its own answer.
TEST_F(SessionStream, AMessageNestedTooDeepGetsAParseErrorAndTheNextIsAnswered) {
  struct Row {
    std::string_view name;
    std::string body;
  };

  const Row rows[] = {
      {"params 100,000 arrays deep", R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":)" +
                                         nested(100000, "[", "]") + "}"},
      {"an id 100,000 objects deep",
       R"({"jsonrpc":"2.0","method":"initialize","id":)" + nested(100000, R"({"a":)", "}") + "}"},
      {"a cancellation 100,000 deep",
       R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":)" + nested(100000, "[", "]") +
           "}}"},
      {"a bare array, unclosed", nested(100000, "[", "")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one output file. Truncating alone would leave the offset at the old end, and
    // the next write would put a run of zero bytes before its frame, so the offset goes back to 0
    // as well.
    ASSERT_EQ(0, ::ftruncate(out_, 0));
    ASSERT_EQ(0, ::lseek(out_, 0, SEEK_SET));
    feed(frame_message(row.body) +
         frame_message(R"({"jsonrpc":"2.0","id":2,"method":"workspace/symbol","params":{}})"));
    const auto messages = written();
    // Two replies even in the cancellation row: it is a notification, which gets no answer when it
    // can be read, but a body that cannot be parsed is answered all the same.
    ASSERT_EQ(2U, messages.size());
    // The id is null even where the body starts with an id of 1, since JSON-RPC answers with null
    // when the request could not be read.
    EXPECT_EQ(nullptr, messages[0]["id"]);
    EXPECT_EQ(-32700, messages[0]["error"]["code"]);
    EXPECT_NE(std::string::npos, messages[0]["error"]["message"].get<std::string>().find(
                                     "arrays and objects nest deeper than 128 levels"))
        << messages[0];
    // Still serving: the next request is answered, here as one before initialize.
    EXPECT_EQ(2, messages[1]["id"]);
    EXPECT_EQ(-32002, messages[1]["error"]["code"]);
    EXPECT_FALSE(session_.exit_status());
  }
}

TEST_F(SessionStream, AMessageAtTheLimitIsRead) {
  // 128 levels in all: the message object and 127 arrays inside it.
  feed(frame_message(R"({"jsonrpc":"2.0","id":3,"method":"shutdown","params":)" +
                     nested(127, "[", "]") + "}"));
  const auto messages = written();
  // Exactly one message, and it is the ordinary complaint about the method, so the body was parsed
  // and dispatched; one more array would make 129 levels.
  ASSERT_EQ(1U, messages.size());
  EXPECT_EQ(3, messages[0]["id"]);
  EXPECT_EQ("shutdown before initialize", messages[0]["error"]["message"]);
}

// Runs one session in the order the protocol asks for: initialize, initialized, a request,
// shutdown, exit. The scan's result has to be handed to the session before the references request,
// since the places asked for lie in the scanned files.
TEST_F(SessionStream, AnEditorsSessionFromInitializeToExit) {
  project_.write("quillmark.toml",
                 "[[requirements]]\nid = \"REQ-A-001\"\nrequired_stages = [\"impl\"]\n");
  project_.write("src/a.rs", "fn main() {}\n// [impl->REQ-A-001]\n");
  const std::string root = uri_of_path(project_.path());
  feed(request(1, "initialize", {{"processId", nullptr}, {"rootUri", root}, {"capabilities", {}}}) +
       notification("initialized"));
  const nlohmann::json initialized = answer_to(written(), 1);
  ASSERT_TRUE(initialized.contains("result")) << initialized;
  EXPECT_EQ("quillmark", initialized["result"]["serverInfo"]["name"]);
  EXPECT_EQ("utf-16", initialized["result"]["capabilities"]["positionEncoding"]);

  // The scan that initialize started reports through the queue, as it does to the server.
  session_.handle(queue_->take());
  feed(request(2, "textDocument/references",
               {{"textDocument", {{"uri", root + "/src/a.rs"}}},
                {"position", {{"line", 1}, {"character", 12}}},
                {"context", {{"includeDeclaration", true}}}}) +
       request(3, "shutdown", nullptr) + notification("exit"));
  const auto messages = written();
  const nlohmann::json references = answer_to(messages, 2);
  ASSERT_TRUE(references.contains("result")) << references;
  ASSERT_EQ(2U, references["result"].size()) << references;
  EXPECT_EQ(root + "/quillmark.toml", references["result"][0]["uri"]);
  EXPECT_EQ(root + "/src/a.rs", references["result"][1]["uri"]);
  // The range covers the whole tag: "[" stands at 3 and "]" at 19, and the end is exclusive, which
  // gives 20.
  EXPECT_EQ((nlohmann::json{{"start", {{"line", 1}, {"character", 3}}},
                            {"end", {{"line", 1}, {"character", 20}}}}),
            references["result"][1]["range"]);
  const nlohmann::json shutdown = answer_to(messages, 3);
  // The result is null, so its presence has to be checked apart from its value; indexing a const
  // object by a missing key is undefined besides.
  ASSERT_TRUE(shutdown.contains("result")) << shutdown;
  EXPECT_EQ(nullptr, shutdown["result"]);
  EXPECT_EQ(0, session_.exit_status());
}

// A tag stamped with an old version of its requirement: a diagnostic, a fix that writes the
// current stamp over the old one, and a hover that shows the fingerprint.
TEST_F(SessionStream, ASuspectStampIsADiagnosticWithAFix) {
  const std::string manifest =
      "[review]\nstamps = \"required\"\n"
      "[[requirements]]\nid = \"REQ-A-001\"\ntext = \"It works.\"\n"
      "required_stages = [\"impl\"]\n";
  project_.write("quillmark.toml", manifest);
  project_.write("src/a.rs", "fn main() {}\n// [impl->REQ-A-001@0123ab] [doc->REQ-A-001]\n");
  const std::string current = ProjectFingerprints(parse_manifest(manifest)).stamp(0);
  const std::string root = uri_of_path(project_.path());
  const std::string file = root + "/src/a.rs";
  feed(request(1, "initialize", {{"processId", nullptr}, {"rootUri", root}, {"capabilities", {}}}) +
       notification("initialized"));
  session_.handle(queue_->take());
  nlohmann::json published;
  for (const auto& message : written()) {
    // Answers have no "method", so value() yields "" and the second condition, which indexes
    // "params", is not reached. A later publication for the file replaces an earlier one; with
    // none, published stays null and its size of 0 fails the check below.
    if (message.value("method", "") == "textDocument/publishDiagnostics" &&
        message["params"]["uri"] == file) {
      published = message["params"]["diagnostics"];
    }
  }
  // One for each tag on the line: the first has an outdated stamp, the second has none, which is a
  // fault here as [review] requires stamps.
  ASSERT_EQ(2U, published.size()) << published;
  EXPECT_EQ("suspect_link", published[0]["code"]);
  EXPECT_EQ(current, published[0]["data"]["stamp"]);
  EXPECT_EQ("unstamped_link", published[1]["code"]);

  // The range is empty and lies at the start of the line, ahead of both tags; an action is
  // expected for each all the same.
  feed(
      request(
          2, "textDocument/codeAction",
          {{"textDocument", {{"uri", file}}},
           {"range",
            {{"start", {{"line", 1}, {"character", 0}}}, {"end", {{"line", 1}, {"character", 0}}}}},
           {"context", {{"diagnostics", published}}}}) +
      request(3, "textDocument/hover",
              {{"textDocument", {{"uri", file}}}, {"position", {{"line", 1}, {"character", 12}}}}));
  const auto messages = written();
  const nlohmann::json actions = answer_to(messages, 2)["result"];
  ASSERT_EQ(2U, actions.size()) << actions;
  EXPECT_EQ("Stamp [impl->REQ-A-001] with its current version " + current, actions[0]["title"]);
  // Only the digits are replaced: "@" stands at 19, so 0123ab takes 20 to 25 and the exclusive end
  // is 26.
  EXPECT_EQ((nlohmann::json::array({{{"range",
                                      {{"start", {{"line", 1}, {"character", 20}}},
                                       {"end", {{"line", 1}, {"character", 26}}}}},
                                     {"newText", current}}})),
            actions[0]["edit"]["changes"][file]);
  // Start and end are equal, so this is an insertion: the second tag opens at 28 and its "]" is at
  // 43, and the new text brings its own "@".
  EXPECT_EQ((nlohmann::json::array({{{"range",
                                      {{"start", {{"line", 1}, {"character", 43}}},
                                       {"end", {{"line", 1}, {"character", 43}}}}},
                                     {"newText", "@" + current}}})),
            actions[1]["edit"]["changes"][file]);
  EXPECT_EQ(1U, actions[1]["diagnostics"].size());
  const std::string hover = answer_to(messages, 3)["result"]["contents"]["value"];
  EXPECT_NE(std::string::npos, hover.find("(stamp `" + current + "`)")) << hover;
}

TEST_F(SessionStream, ARefinesEntryWithAnOldStampIsADiagnostic) {
  project_.write("quillmark.toml",
                 "[[requirements]]\nid = \"SYS-1\"\ntext = \"It stops.\"\nrequired_stages = []\n"
                 "[[requirements]]\nid = \"SW-1\"\nrefines = [\"SYS-1@0123ab\"]\n"
                 "required_stages = []\n");
  const std::string root = uri_of_path(project_.path());
  feed(request(1, "initialize", {{"processId", nullptr}, {"rootUri", root}, {"capabilities", {}}}) +
       notification("initialized"));
  session_.handle(queue_->take());
  nlohmann::json published;
  for (const auto& message : written()) {
    if (message.value("method", "") == "textDocument/publishDiagnostics" &&
        message["params"]["uri"] == root + "/quillmark.toml") {
      published = message["params"]["diagnostics"];
    }
  }
  ASSERT_EQ(1U, published.size()) << published;
  EXPECT_EQ("suspect_link", published[0]["code"]);
  // The entry with its quotes: the text up to and including "[" takes characters 0 to 10, and the
  // quoted SYS-1@0123ab is 14 long, so the range is 11 to 25.
  EXPECT_EQ((nlohmann::json{{"start", {{"line", 6}, {"character", 11}}},
                            {"end", {{"line", 6}, {"character", 25}}}}),
            published[0]["range"]);
}

// An id a [[sources]] file declares leads to that file, at its element's line.
TEST_F(SessionStream, DefinitionOfAnImportedIdIsInItsSourceFile) {
  project_.write("quillmark.toml",
                 "[[sources]]\npath = \"docs/needs.json\"\nformat = \"needs-json\"\n"
                 "required_stages = [\"impl\"]\n");
  project_.write("docs/needs.json",
                 "{\"current_version\": \"1\", \"versions\": {\"1\": {\"needs\": {\n"
                 "\"REQ_1\": {\"id\": \"REQ_1\", \"title\": \"Brake\", \"type\": \"req\"}}}}}\n");
  project_.write("src/a.rs", "fn main() {}\n// [impl->REQ_1]\n");
  const std::string root = uri_of_path(project_.path());
  feed(request(1, "initialize", {{"processId", nullptr}, {"rootUri", root}, {"capabilities", {}}}) +
       notification("initialized"));
  session_.handle(queue_->take());
  feed(request(2, "textDocument/definition",
               {{"textDocument", {{"uri", root + "/src/a.rs"}}},
                {"position", {{"line", 1}, {"character", 12}}}}));
  const nlohmann::json definition = answer_to(written(), 2);
  ASSERT_TRUE(definition.contains("result")) << definition;
  EXPECT_EQ(root + "/docs/needs.json", definition["result"]["uri"]);
  EXPECT_EQ(1, definition["result"]["range"]["start"]["line"]);
}

TEST_F(SessionStream, TheExitStatusSaysWhetherShutdownCameFirst) {
  struct Row {
    std::string_view name;
    std::string after_initialize;
    bool input_closes;
    int status;
  };

  const Row rows[] = {
      {"shutdown, then exit", request(2, "shutdown", nullptr) + notification("exit"), false, 0},
      {"exit alone", notification("exit"), false, 1},
      {"the client goes away without shutdown", "", true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // No manifest, so no scan: the session's own frames are all there is.
    Session session{project_.path(), find_project_, queue_, out_};
    std::vector<Event> events;
    for (Frame& frame : read_frames(
             reader_, request(1, "initialize", {{"capabilities", {}}}) + row.after_initialize)) {
      events.emplace_back(std::move(frame));
    }
    // The end of input comes after the frames, so initialize has been handled when the client goes
    // away.
    if (row.input_closes) {
      events.emplace_back(InputClosed{});
    }
    session.handle(std::move(events));
    EXPECT_EQ(row.status, session.exit_status());
  }
}

}  // namespace
}  // namespace tool::lsp
