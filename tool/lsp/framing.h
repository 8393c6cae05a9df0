#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tool::lsp {

// The largest message body taken; a header that claims more is refused, so that a broken
// client cannot make the server hold gigabytes while it waits for them.
inline constexpr std::size_t kMaxBodySize = std::size_t{64} << 20;

// One step of reading the stream: a message body, or a notice about bytes that were no
// message and were dropped.
struct Frame {
  // The body, when the frame holds one.
  std::string body;
  // What was wrong, worded for the log; empty for a body.
  std::string error;
};

// Cuts the byte stream of standard input into message bodies, each announced by a
// "Content-Length: N" header and an empty line ("\r\n\r\n"). Bytes that do not form a header
// are dropped up to the next "Content-Length:", with one notice, so that a client that sent
// garbage or a wrong length is heard again from its next message on.
class FrameReader {
 public:
  // Adds bytes as they arrive.
  void feed(std::string_view bytes) { buffer_.append(bytes); }

  // The next frame, or nothing until more bytes arrive.
  std::optional<Frame> next();

  // Puts back the part of a body that was no message, from the first header that starts in
  // it on: a length that claimed too much swallowed the start of the next message, which is
  // read again. Does nothing for a body in which no header starts.
  void recover(std::string_view body);

 private:
  std::string buffer_;
};

// Feeds `bytes` to `reader` and takes the frames they complete. A body that is no JSON may
// hold the next message, swallowed by a length that claimed too much: it is put back for
// recover(), and still given, for the server to answer with a parse error.
std::vector<Frame> read_frames(FrameReader& reader, std::string_view bytes);

// `body` with its header, ready to write.
std::string frame_message(std::string_view body);

}  // namespace tool::lsp
