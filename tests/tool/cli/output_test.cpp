// What becomes of the report when standard output cannot take it, and when it is a terminal.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

// Runs the built tool with its standard output tied to a descriptor the test chooses, then
// compares the exit status and the text that comes out. One test crosses sinks that refuse data
// with several commands; the other gives the tool a pseudo-terminal and reads the far side.
// Descriptor objects hold the test's own ends, so they must live until the child has ended and its
// output is read.
constexpr std::string_view kManifest =
    "[[requirements]]\nid = \"R-1\"\nrequired_stages = [\"impl\"]\n";

// A descriptor, closed with the object.
struct Descriptor {
  // -1 means nothing is owned, and the destructor then closes nothing.
  int fd = -1;

  Descriptor() = default;
  // A copy would close the same number twice, and by then that number may belong to another open
  // file.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  ~Descriptor() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

// A pipe whose reading end is closed already: every write to it fails with EPIPE.
int pipe_without_reader(Descriptor& write_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return -1;
  }
  ::close(fds[0]);
  // The caller's object owns the end and the return value only repeats its number. On failure
  // write_end stays as it was.
  write_end.fd = fds[1];
  return fds[1];
}

TEST(Output, EveryFailedWriteIsAnErrorWithItsOwnStatus) {
  const tool_test::ScratchDir project;
  project.write("quillmark.toml", kManifest);
  // R-1 has its evidence, so a plain check has nothing to complain of and status 4 comes from the
  // write alone.
  project.write("src/a.rs", "// [impl->R-1]\n");

  struct Sink {
    std::string_view name;
    std::string_view reason;
  };

  const Sink kSinks[] = {{"full disk", "No space left on device"},
                         {"closed", "Bad file descriptor"},
                         {"pipe without reader", "Broken pipe"}};

  // Every command and form; a failed run keeps its own status.
  struct Command {
    std::vector<std::string> arguments;
    int status;
  };

  // The last command fails by itself on an invalid type: its 2 wins over 4, yet the write error
  // must still reach standard error.
  const std::vector<Command> kCommands = {
      {{"check"}, 4}, {{"check", "--json"}, 4}, {{"trace", "R-1", "--json"}, 4},
      {{"list"}, 4},  {{"--help"}, 4},          {{"check", "--type", "nope", "--json"}, 2}};
  for (const auto& sink : kSinks) {
    for (const auto& command : kCommands) {
      SCOPED_TRACE(testing::Message()
                   << sink.name << ": " << command.arguments[0] << " " << command.arguments.back());
      Descriptor out;
      // For the closed sink no branch below runs, so -1 itself is passed on.
      int fd = -1;
      if (sink.name == "full disk") {
        // Opening /dev/full succeeds; it is the write that fails, with ENOSPC.
        out.fd = fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      } else if (sink.name == "pipe without reader") {
        fd = pipe_without_reader(out);
      }
      const auto output =
          tool_test::run_child_to(QUILLMARK_PATH, command.arguments, project.path(), fd);
      EXPECT_EQ(command.status, output.exit_code) << output.err;
      EXPECT_NE(std::string::npos,
                output.err.find("error: cannot write the report: " + std::string(sink.reason)))
          << output.err;
    }
  }
}

TEST(Output, ColourOnlyOnATerminalAndNeverWithNoColor) {
  const tool_test::ScratchDir project;
  project.write("quillmark.toml", kManifest);

  struct Row {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    bool coloured;
  };

  // No source file is written, so R-1 lacks impl and each row ends with 1. NO_COLOR turns off the
  // default colour, but an explicit "always" beats it.
  const Row kRows[] = {{{"check"}, {}, true},
                       {{"check"}, {"NO_COLOR=1"}, false},
                       {{"check", "--color", "never"}, {}, false},
                       {{"check", "--color", "always"}, {"NO_COLOR=1"}, true}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << row.arguments.back() << " "
                                    << (row.environment.empty() ? "" : row.environment[0]));
    Descriptor terminal;
    terminal.fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal.fd, 0);
    // The other side can be opened only after grantpt and unlockpt.
    ASSERT_EQ(0, ::grantpt(terminal.fd));
    ASSERT_EQ(0, ::unlockpt(terminal.fd));
    Descriptor screen;
    screen.fd = ::open(::ptsname(terminal.fd), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(screen.fd, 0);
    const auto output = tool_test::run_child_to(QUILLMARK_PATH, row.arguments, project.path(),
                                                screen.fd, row.environment);
    EXPECT_EQ(1, output.exit_code) << output.err;
    // The report is small: it sits whole in the terminal's buffer.
    std::string shown(65536, '\0');
    const ssize_t got = ::read(terminal.fd, shown.data(), shown.size());
    ASSERT_GT(got, 0);
    // Cut to the bytes read, or the padding zeros would stay in the searched text.
    shown.resize(static_cast<std::size_t>(got));
    EXPECT_NE(std::string::npos, shown.find("R-1")) << shown;
    EXPECT_EQ(row.coloured, shown.find("\x1b[31mmissing\x1b[0m") != std::string::npos) << shown;
  }
  // Not a terminal: plain text.
  const auto piped = tool_test::run_child(QUILLMARK_PATH, {"check"}, project.path());
  EXPECT_EQ(std::string::npos, piped.out.find('\x1b'));
}

}  // namespace
