/*
 * Feeds the message reader and checks what it hands back. Bytes go in by feed in pieces of any
 * size, and next is called until it has nothing more; a frame carries either a body or, where
 * bytes were dropped, an error text. After a bad message the reader must find the next header and
 * go on. recover serves a caller who finds that a body has swallowed part of the next message.
 */
#include "tool/lsp/framing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tool::lsp {
namespace {

// Everything the reader makes of `input`, fed in pieces of `piece` bytes: bodies as they
// are, notices as "!" and their text.
std::vector<std::string> frames_of(std::string_view input, std::size_t piece) {
  FrameReader reader;
  std::vector<std::string> frames;
  // piece must be above 0, or at never moves; substr shortens the last piece.
  for (std::size_t at = 0; at < input.size(); at += piece) {
    reader.feed(input.substr(at, piece));
    while (auto frame = reader.next()) {
      frames.push_back(frame->error.empty() ? frame->body : "!" + frame->error);
    }
  }
  return frames;
}

TEST(Framing, CutsBodiesWhateverPiecesTheyArriveIn) {
  const std::string input = frame_message("{\"a\":1}") + frame_message("{}") +
                            "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n"
                            "Content-Length: 2\r\n\r\n[]";
  for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, input.size()}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ((std::vector<std::string>{"{\"a\":1}", "{}", "[]"}), frames_of(input, piece));
  }
}

TEST(Framing, BodiesKeepTheirBytes) {
  // Content-Length counts bytes, not characters: "é" is two, an emoji four.
  const std::string body = "{\"t\":\"é😀\\r\\n\"}";
  EXPECT_EQ(std::vector<std::string>{body}, frames_of(frame_message(body), 5));
}

TEST(Framing, BadHeadersAreDroppedAndTheNextMessageIsRead) {
  struct Row {
    std::string_view name;
    std::string input;
    std::vector<std::string> frames;
  };

  // An oversized length is refused at the header, with no wait for its bytes: the message right
  // behind it is read.
  const Row rows[] = {
      {"garbage before a header",
       "hello\r\n" + frame_message("{}"),
       {"!dropped 7 bytes that were no message (\"hello\\r\\n\")", "{}"}},
      {"a length that is no number",
       "Content-Length: ten\r\n\r\n" + frame_message("{}"),
       {"!dropped a message whose Content-Length is no number (\"ten\")", "{}"}},
      {"a header line without a colon",
       "Content-Length: 2\r\noops\r\n\r\n{}" + frame_message("[]"),
       {"!dropped a header line without ':' (\"oops\")",
        "!dropped 2 bytes that were no message (\"{}\")", "[]"}},
      {"no length at all",
       "Content-Type: x\r\n\r\n" + frame_message("{}"),
       {"!dropped a message without a Content-Length header", "{}"}},
      {"a length past the limit",
       "Content-Length: 999999999999\r\n\r\n" + frame_message("{}"),
       {"!dropped a message of 999999999999 bytes (at most 67108864 are taken)", "{}"}},
      {"blank lines between messages",
       frame_message("{}") + "\r\n\r\n" + frame_message("[]"),
       {"{}", "[]"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Whole and byte by byte must give the same notices too, so "hello\r\n" is reported once as 7
    // bytes and not piecemeal.
    EXPECT_EQ(row.frames, frames_of(row.input, row.input.size()));
    EXPECT_EQ(row.frames, frames_of(row.input, 1));
  }
}

TEST(Framing, ALengthThatClaimedTooMuchGivesBackTheNextMessage) {
  FrameReader reader;
  reader.feed("Content-Length: 12\r\n\r\n{}" + frame_message("{\"id\":2}"));
  const auto swallowed = reader.next();
  ASSERT_TRUE(swallowed);
  // 12 bytes are the 2 of "{}" and 10 of the next header, which leaves "ngth: 8" at the front.
  EXPECT_EQ("{}Content-Le", swallowed->body);
  EXPECT_FALSE(reader.next());  // The rest is no header on its own.
  // Giving the body back lets the reader join "Content-Le" to the rest and see the header whole.
  reader.recover(swallowed->body);
  const auto next = reader.next();
  ASSERT_TRUE(next);
  EXPECT_EQ("{\"id\":2}", next->body);
}

TEST(Framing, ALengthThatClaimedTooLittleLeavesTheRestDropped) {
  // The body has 7 bytes: 3 are taken as a message and 4 are dropped before the next header.
  const std::string input = "Content-Length: 3\r\n\r\n{\"a\":1}" + frame_message("{}");
  EXPECT_EQ((std::vector<std::string>{"{\"a", "!dropped 4 bytes that were no message (\"\\\":1}\")",
                                      "{}"}),
            frames_of(input, input.size()));
}

}  // namespace
}  // namespace tool::lsp
