// The session as a client's byte stream reaches it: cut by the frame reader, answered on a
// descriptor the test reads back.
#include "tool/lsp/session.h"

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/scratch.h"

namespace tool::lsp {
namespace {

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
    std::string bytes(static_cast<std::size_t>(::lseek(out_, 0, SEEK_END)), '\0');
    EXPECT_EQ(static_cast<ssize_t>(bytes.size()), ::pread(out_, bytes.data(), bytes.size(), 0));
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
  Session session_{project_.path(), find_project_, std::make_shared<EventQueue>(), out_};
};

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
    ASSERT_EQ(0, ::ftruncate(out_, 0));
    ASSERT_EQ(0, ::lseek(out_, 0, SEEK_SET));
    feed(frame_message(row.body) +
         frame_message(R"({"jsonrpc":"2.0","id":2,"method":"workspace/symbol","params":{}})"));
    const auto messages = written();
    ASSERT_EQ(2U, messages.size());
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
  ASSERT_EQ(1U, messages.size());
  EXPECT_EQ(3, messages[0]["id"]);
  EXPECT_EQ("shutdown before initialize", messages[0]["error"]["message"]);
}

}  // namespace
}  // namespace tool::lsp
