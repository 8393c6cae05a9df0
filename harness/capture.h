#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace harness {

// While it lives, std::cout, std::cerr and std::clog go through forwarders: what a
// thread inside a CaptureScope writes lands in that scope's buffer, what any other
// thread writes reaches the console at once. Create one, on the runner's thread,
// before the first case starts; destroy it after the last one has ended.
class OutputRedirect {
 public:
  OutputRedirect();
  ~OutputRedirect();

  OutputRedirect(const OutputRedirect&) = delete;
  OutputRedirect& operator=(const OutputRedirect&) = delete;

 private:
  class Forwarder;
  struct Redirected;

  std::unique_ptr<Redirected[]> redirected_;
};

// Captures what the calling thread writes to the redirected streams into `buffer`
// while it lives. Has effect only while an OutputRedirect lives.
class CaptureScope {
 public:
  explicit CaptureScope(std::string& buffer);
  ~CaptureScope();

  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;

 private:
  std::string* previous_;
};

}  // namespace harness
