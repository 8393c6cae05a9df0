#include "harness/capture.h"

#include <iostream>
#include <streambuf>

namespace harness {

namespace {

// The buffer of the case that runs on this thread, if its output is captured.
thread_local std::string* t_capture = nullptr;

}  // namespace

// Has no buffer of its own, so every write arrives here and goes to the writing
// thread's capture buffer or to the original stream buffer. It holds no mutable
// state, so threads may write through it at the same time.
class OutputRedirect::Forwarder final : public std::streambuf {
 public:
  explicit Forwarder(std::streambuf* original) : original_(original) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    if (t_capture != nullptr) {
      t_capture->append(text, static_cast<std::size_t>(count));
      return count;
    }
    // Flushed at once: the report goes straight to the descriptor, and what an
    // uncaptured case prints must not wait behind it in a stdio buffer.
    const std::streamsize written = original_->sputn(text, count);
    original_->pubsync();
    return written;
  }

  int sync() override { return t_capture != nullptr ? 0 : original_->pubsync(); }

 private:
  std::streambuf* original_;
};

struct OutputRedirect::Redirected {
  std::ostream* stream = nullptr;
  std::streambuf* original = nullptr;
  std::unique_ptr<Forwarder> forwarder;
};

OutputRedirect::OutputRedirect() : redirected_(new Redirected[3]) {
  std::ostream* const streams[] = {&std::cout, &std::cerr, &std::clog};
  for (std::size_t i = 0; i < 3; ++i) {
    Redirected& entry = redirected_[i];
    entry.stream = streams[i];
    entry.stream->flush();
    entry.original = entry.stream->rdbuf();
    entry.forwarder = std::make_unique<Forwarder>(entry.original);
    entry.stream->rdbuf(entry.forwarder.get());
  }
}

OutputRedirect::~OutputRedirect() {
  for (std::size_t i = 0; i < 3; ++i) {
    redirected_[i].stream->rdbuf(redirected_[i].original);
  }
}

CaptureScope::CaptureScope(std::string& buffer) : previous_(t_capture) {
  t_capture = &buffer;
}

CaptureScope::~CaptureScope() {
  t_capture = previous_;
}

}  // namespace harness
