// Any bytes as the client's side of `quillmark lsp`: the first byte sets how many bytes each
// read brings (1 to 64), the rest is the stream, cut by the frame reader and handled by a
// session on a small project, then the input closes. The seeds name the project
// "file:///project": in each body whose Content-Length is right, that is replaced with the
// project's own URI and the length set anew, so that they reach its files. Properties:
// - the session throws nothing, and ends once the input closes;
// - all it writes is whole frames, each a JSON object of JSON-RPC 2.0: a response with an id
//   and a result or an error, or a message with a method.
// A crash or a sanitizer's report ends the run.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tests/fuzz/violated.h"
#include "tool/lsp/framing.h"
#include "tool/lsp/session.h"

namespace {

// A project with a manifest and a tagged file, so that requests have something to answer.
std::filesystem::path make_project() {
  std::string directory = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
  fuzz::require(::mkdtemp(directory.data()) != nullptr, "a scratch directory can be made");
  const std::filesystem::path root = directory;
  std::filesystem::create_directories(root / "src");
  std::ofstream(root / "quillmark.toml")
      << "[scan]\nroots = [\"src\"]\n[[requirements]]\nid = \"REQ-A-001\"\n"
         "title = \"A title\"\nrequired_stages = [\"impl\", \"unit\"]\n";
  std::ofstream(root / "src" / "a.c") << "// [impl->REQ-A-001]\n// [unit->REQ-A-01]\n";
  return root;
}

// `stream` with kProjectUri replaced by `uri` in each whole frame whose header is exactly
// "Content-Length: N\r\n\r\n"; all other bytes as they are.
std::string with_project_uri(std::string_view stream, const std::string& uri) {
  constexpr std::string_view kHeader = "Content-Length: ";
  constexpr std::string_view kProjectUri = "file:///project";
  std::string out;
  while (!stream.empty()) {
    std::size_t length = 0;
    const char* digits = stream.data() + std::min(kHeader.size(), stream.size());
    const auto [end, fault] = std::from_chars(digits, stream.data() + stream.size(), length);
    const std::size_t body_at = static_cast<std::size_t>(end - stream.data()) + 4;
    if (!stream.starts_with(kHeader) || fault != std::errc() || body_at > stream.size() ||
        stream.substr(body_at - 4, 4) != "\r\n\r\n" || stream.size() - body_at < length) {
      const std::size_t next = stream.find(kHeader, 1);
      const std::size_t raw = next == std::string_view::npos ? stream.size() : next;
      out += stream.substr(0, raw);
      stream.remove_prefix(raw);
      continue;
    }
    std::string body(stream.substr(body_at, length));
    for (auto at = body.find(kProjectUri); at != std::string::npos;
         at = body.find(kProjectUri, at + uri.size())) {
      body.replace(at, kProjectUri.size(), uri);
    }
    out += tool::lsp::frame_message(body);
    stream.remove_prefix(body_at + length);
  }
  return out;
}

std::size_t thread_count() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// Waits for the scans an input started (a saved manifest starts one), so that the memory of
// one still running is not taken for a leak when the input is done.
void wait_for_scans(std::size_t threads_before) {
  for (int waited = 0; thread_count() > threads_before; ++waited) {
    fuzz::require(waited < 10000, "a background scan ends within ten seconds");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void check_message(const std::string& body) {
  const auto message = nlohmann::json::parse(body, nullptr, false);
  fuzz::require(message.is_object(), "the server writes JSON objects");
  fuzz::require(message.value("jsonrpc", "") == "2.0", "each message is JSON-RPC 2.0");
  if (message.contains("method")) {
    fuzz::require(message["method"].is_string(), "a method is a string");
    return;
  }
  fuzz::require(message.contains("id"), "a response has an id");
  fuzz::require(message.contains("result") != message.contains("error"),
                "a response has a result or an error");
}

void check_output(int out) {
  const auto size = static_cast<std::size_t>(::lseek(out, 0, SEEK_END));
  std::string bytes(size, '\0');
  fuzz::require(::pread(out, bytes.data(), size, 0) == static_cast<ssize_t>(size),
                "the output reads back");
  tool::lsp::FrameReader reader;
  reader.feed(bytes);
  std::size_t framed = 0;
  while (auto frame = reader.next()) {
    fuzz::require(frame->error.empty(), "the server writes whole frames");
    framed += tool::lsp::frame_message(frame->body).size();
    check_message(frame->body);
  }
  fuzz::require(framed == size, "the server writes nothing between frames");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path project = make_project();
  static const tool::lsp::ProjectFinder find_project = [](const std::filesystem::path& start) {
    return start;
  };
  static const int out = ::memfd_create("lsp-output", 0);
  fuzz::require(out != -1, "an output can be made");
  if (size == 0) {
    return 0;
  }
  fuzz::require(::ftruncate(out, 0) == 0 && ::lseek(out, 0, SEEK_SET) == 0,
                "the output can be emptied");
  const std::size_t piece = 1 + data[0] % 64;
  static const std::string project_uri = "file://" + project.string();
  const std::string stream = with_project_uri(
      std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), project_uri);
  const std::size_t threads_before = thread_count();
  tool::lsp::Session session(project, find_project, std::make_shared<tool::lsp::EventQueue>(), out);
  tool::lsp::FrameReader reader;
  for (std::size_t at = 0; at < stream.size() && !session.exit_status(); at += piece) {
    std::vector<tool::lsp::Event> events;
    const std::string_view bytes = std::string_view(stream).substr(at, piece);
    for (tool::lsp::Frame& frame : tool::lsp::read_frames(reader, bytes)) {
      events.emplace_back(std::move(frame));
    }
    session.handle(std::move(events));
  }
  session.handle({tool::lsp::InputClosed{}});
  fuzz::require(session.exit_status().has_value(), "the session ends when the input closes");
  check_output(out);
  wait_for_scans(threads_before);
  return 0;
}
