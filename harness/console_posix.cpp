#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <fmt/format.h>

#include "harness/console.h"
#include "harness/fatal_error.h"

namespace harness {

namespace {

// A closed pipe must turn into EPIPE, not kill the process. Ignoring SIGPIPE for the
// whole process would be inherited by every program a case starts, so SIGPIPE is
// blocked on this thread for the length of one write only, and a SIGPIPE that the
// write raised is taken off the pending set before the old mask comes back.
ssize_t write_without_sigpipe(int descriptor, const char* data, std::size_t size, int& error) {
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  const ssize_t written = ::write(descriptor, data, size);
  error = errno;
  if (written < 0 && error == EPIPE) {
    const timespec no_wait{};
    sigtimedwait(&pipe_signal, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return written;
}

// Returns 0 when all of `text` was written, else the errno value.
int write_all(int descriptor, std::string_view text) {
  while (!text.empty()) {
    int error = 0;
    const ssize_t written = write_without_sigpipe(descriptor, text.data(), text.size(), error);
    if (written < 0) {
      if (error == EINTR) {
        continue;
      }
      return error;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

void DescriptorWriter::write(std::string_view text) {
  if (const int error = write_all(descriptor_, text); error != 0) {
    throw FatalError{fmt::format("io error when listing tests: {}", strerror(error))};
  }
}

bool stdout_is_terminal() {
  return isatty(kStdout) == 1;
}

void write_stderr(std::string_view text) noexcept {
  write_all(STDERR_FILENO, text);
}

}  // namespace harness
