// What becomes of the report when standard output cannot take it, and when it is a terminal.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

// The one requirement asks for an impl stage. A project that adds src/a.rs with the tag covers it
// and the check ends with 0; without that file the requirement is missing and the check ends with
// 1.
constexpr std::string_view kManifest =
    "[[requirements]]\nid = \"R-1\"\nrequired_stages = [\"impl\"]\n";

// A descriptor, closed with the object.
struct Descriptor {
  // -1 means that nothing is held, and the destructor then closes nothing. An object that was not
  // filled is therefore fine to destroy.
  int fd = -1;

  Descriptor() = default;
  // A copy would close the same number a second time, and by then the number could belong to
  // another open file.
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
  // O_CLOEXEC matters for the reading end: a copy inherited by another program would keep a reader
  // alive, and writes would succeed instead of failing with EPIPE.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return -1;
  }
  ::close(fds[0]);
  // The object owns the writing end from here. The returned number is the same descriptor, valid
  // as long as that object lives.
  write_end.fd = fds[1];
  return fds[1];
}

TEST(Output, EveryFailedWriteIsAnErrorWithItsOwnStatus) {
  const tool_test::ScratchDir project;
  project.write("quillmark.toml", kManifest);
  project.write("src/a.rs", "// [impl->R-1]\n");

  struct Sink {
    std::string_view name;
    std::string_view reason;
  };

  // The reasons are the system's texts for ENOSPC, EBADF and EPIPE, which the tool must pass on in
  // its message.
  const Sink kSinks[] = {{"full disk", "No space left on device"},
                         {"closed", "Bad file descriptor"},
                         {"pipe without reader", "Broken pipe"}};

  // Every command and form; a failed run keeps its own status.
  struct Command {
    std::vector<std::string> arguments;
    int status;
  };

  // The last command is wrong in itself, since no type is called "nope", and ends with 2. The
  // failed write must still be reported, but must not turn that 2 into the 4 of the other
  // commands.
  const std::vector<Command> kCommands = {
      {{"check"}, 4}, {{"check", "--json"}, 4}, {{"trace", "R-1", "--json"}, 4},
      {{"list"}, 4},  {{"--help"}, 4},          {{"check", "--type", "nope", "--json"}, 2}};
  for (const auto& sink : kSinks) {
    for (const auto& command : kCommands) {
      SCOPED_TRACE(testing::Message()
                   << sink.name << ": " << command.arguments[0] << " " << command.arguments.back());
      // Declared inside the loop so that the sink outlives the child and is closed before the next
      // run.
      Descriptor out;
      // The sink "closed" matches neither branch below and keeps this -1.
      int fd = -1;
      if (sink.name == "full disk") {
        // Linux lets /dev/full be opened for writing and then fails each write with ENOSPC.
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

  // NO_COLOR turns colour off on a terminal, and so does "--color never", but "--color always"
  // wins over NO_COLOR.
  const Row kRows[] = {{{"check"}, {}, true},
                       {{"check"}, {"NO_COLOR=1"}, false},
                       {{"check", "--color", "never"}, {}, false},
                       {{"check", "--color", "always"}, {"NO_COLOR=1"}, true}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << row.arguments.back() << " "
                                    << (row.environment.empty() ? "" : row.environment[0]));
    Descriptor terminal;
    // This is the master side of a pseudo-terminal, where the test reads what the child prints.
    // The slave can be opened after grantpt and unlockpt. O_NOCTTY keeps it from becoming the
    // test's own controlling terminal.
    terminal.fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal.fd, 0);
    ASSERT_EQ(0, ::grantpt(terminal.fd));
    ASSERT_EQ(0, ::unlockpt(terminal.fd));
    // The test holds the slave open until the row ends, so the child's exit does not hang up the
    // terminal before its output is read.
    Descriptor screen;
    screen.fd = ::open(::ptsname(terminal.fd), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(screen.fd, 0);
    const auto output = tool_test::run_child_to(QUILLMARK_PATH, row.arguments, project.path(),
                                                screen.fd, row.environment);
    // No source file was written, so R-1 lacks its evidence. That is what puts the word "missing"
    // in the report.
    EXPECT_EQ(1, output.exit_code) << output.err;
    // The report is small: it sits whole in the terminal's buffer.
    std::string shown(65536, '\0');
    const ssize_t got = ::read(terminal.fd, shown.data(), shown.size());
    ASSERT_GT(got, 0);
    shown.resize(static_cast<std::size_t>(got));
    EXPECT_NE(std::string::npos, shown.find("R-1")) << shown;
    // 31 switches to red and 0 resets. Comparing with the flag checks both directions, and the
    // search for R-1 before it shows that a row without colour did print its report.
    EXPECT_EQ(row.coloured, shown.find("\x1b[31mmissing\x1b[0m") != std::string::npos) << shown;
  }
  // Not a terminal: plain text.
  const auto piped = tool_test::run_child(QUILLMARK_PATH, {"check"}, project.path());
  EXPECT_EQ(std::string::npos, piped.out.find('\x1b'));
}

// A file that cannot be opened gives an empty text, so a report that was not written shows up as a
// failed search.
std::string read_all(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Outside the project the path is the user's own: a link is followed and stays, a file's mode
// is kept, and a file of two names is written in place, so that both keep it.
TEST(Output, OutsideTheProjectThePathIsTakenAsGiven) {
  namespace fs = std::filesystem;
  const tool_test::ScratchDir project;
  project.write("quillmark.toml", kManifest);
  project.write("src/a.rs", "// [impl->R-1]\n");
  const tool_test::ScratchDir outside;
  outside.write("target.json", "old\n");
  // Mode 0600 is set by hand, so a target replaced by a newly created file would probably show
  // another mode.
  fs::permissions(outside.path() / "target.json", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(outside.path() / "target.json", outside.path() / "link.json");
  outside.write("first.json", "old\n");
  // Both names now stand for one file. Renaming a new file over second.json would leave first.json
  // with the old text.
  fs::create_hard_link(outside.path() / "first.json", outside.path() / "second.json");

  struct Row {
    const char* given;
    // The names that must hold the new report afterwards.
    std::vector<const char*> holding;
  };

  // Reading target.json after writing to link.json tells a followed link from a replaced one: in
  // the second case the target would still say "old".
  const Row kRows[] = {{"link.json", {"link.json", "target.json"}},
                       {"second.json", {"first.json", "second.json"}},
                       {"new.json", {"new.json"}}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.given);
    const auto output = tool_test::run_child(
        QUILLMARK_PATH, {"check", "--json", "--output", (outside.path() / row.given).string()},
        project.path());
    EXPECT_EQ(0, output.exit_code) << output.err;
    for (const char* name : row.holding) {
      // The old text holds no "R-1", so finding the id proves that the new report is there.
      EXPECT_NE(std::string::npos, read_all(outside.path() / name).find("\"R-1\"")) << name;
    }
  }
  EXPECT_TRUE(fs::is_symlink(outside.path() / "link.json"));
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
            fs::status(outside.path() / "target.json").permissions());
  // The count is still 2 only if neither name was cut loose from the file.
  EXPECT_EQ(2U, fs::hard_link_count(outside.path() / "first.json"));
}

}  // namespace
