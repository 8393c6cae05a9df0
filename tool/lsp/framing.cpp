#include "tool/lsp/framing.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tool/base/ascii_case.h"

namespace tool::lsp {

namespace {

constexpr std::string_view kLengthHeader = "Content-Length:";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
// Headers are a line or two; more than this is no header.
constexpr std::size_t kMaxHeaderSize = 4096;

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// The body's length from the header block, or the reason there is none.
std::optional<std::size_t> body_length(std::string_view headers, std::string& error) {
  std::optional<std::size_t> length;
  while (!headers.empty()) {
    const auto end = headers.find("\r\n");
    const std::string_view line = headers.substr(0, end);
    headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 2);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
      error = fmt::format("dropped a header line without ':' ({:?})", line);
      return std::nullopt;
    }
    if (!equal_ignoring_ascii_case(line.substr(0, colon), "Content-Length")) {
      continue;  // Content-Type is the only other header, and utf-8 is its one value.
    }
    const std::string_view value = trim_blanks(line.substr(colon + 1));
    std::size_t parsed = 0;
    const auto [end_of_number, fault] =
        std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (fault != std::errc() || end_of_number != value.data() + value.size()) {
      error = fmt::format("dropped a message whose Content-Length is no number ({:?})", value);
      return std::nullopt;
    }
    if (parsed > kMaxBodySize) {
      error =
          fmt::format("dropped a message of {} bytes (at most {} are taken)", parsed, kMaxBodySize);
      return std::nullopt;
    }
    length = parsed;
  }
  if (!length) {
    error = "dropped a message without a Content-Length header";
  }
  return length;
}

// Where the next header block starts: at either header the protocol knows, written as it
// spells them.
std::size_t find_header(std::string_view text, std::size_t from) {
  return std::min(text.find(kLengthHeader, from), text.find("Content-Type:", from));
}

}  // namespace

std::optional<Frame> FrameReader::next() {
  const std::size_t header = find_header(buffer_, 0);
  if (header != 0) {
    // Without a header in sight, wait for one, so that garbage arriving a byte at a time
    // makes one notice; but keep a tail that may be the start of a header.
    if (header == std::string::npos && buffer_.size() <= kMaxHeaderSize) {
      return std::nullopt;
    }
    const std::size_t garbage =
        header != std::string::npos ? header : buffer_.size() - (kLengthHeader.size() - 1);
    const std::string dropped = buffer_.substr(0, garbage);
    buffer_.erase(0, garbage);
    // Line ends between messages are harmless.
    if (dropped.find_first_not_of("\r\n") == std::string::npos) {
      return next();
    }
    return Frame{{},
                 fmt::format("dropped {} bytes that were no message ({:?})", garbage,
                             dropped.substr(0, 40))};
  }
  const std::size_t end = buffer_.find(kHeaderEnd);
  if (end == std::string::npos) {
    if (buffer_.size() > kMaxHeaderSize) {
      buffer_.erase(0, kLengthHeader.size());
      return Frame{{}, fmt::format("dropped a header block longer than {} bytes", kMaxHeaderSize)};
    }
    return std::nullopt;
  }
  std::string error;
  const auto length = body_length(std::string_view(buffer_).substr(0, end), error);
  if (!length) {
    buffer_.erase(0, end + kHeaderEnd.size());
    return Frame{{}, error};
  }
  const std::size_t body_start = end + kHeaderEnd.size();
  if (buffer_.size() - body_start < *length) {
    return std::nullopt;
  }
  Frame frame{buffer_.substr(body_start, *length), {}};
  buffer_.erase(0, body_start + *length);
  return frame;
}

void FrameReader::recover(std::string_view body) {
  // The header may start in the body and end in what follows it.
  std::string joined = std::string(body) + buffer_;
  const std::size_t header = find_header(joined, 1);
  if (header != std::string::npos && header < body.size()) {
    buffer_ = joined.substr(header);
  }
}

std::vector<Frame> read_frames(FrameReader& reader, std::string_view bytes) {
  reader.feed(bytes);
  std::vector<Frame> frames;
  while (auto frame = reader.next()) {
    if (frame->error.empty() && !nlohmann::json::accept(frame->body)) {
      reader.recover(frame->body);
    }
    frames.push_back(std::move(*frame));
  }
  return frames;
}

std::string frame_message(std::string_view body) {
  return fmt::format("Content-Length: {}\r\n\r\n{}", body.size(), body);
}

}  // namespace tool::lsp
