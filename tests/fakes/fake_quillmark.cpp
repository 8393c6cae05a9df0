// fake_quillmark: a stand-in for the quillmark executable that answers from a
// script, so tests can show what the suite does with any behaviour of the tool,
// a faulty one included.
//
// The script is a JSON file: $FAKE_QUILLMARK_SCRIPT when set and not empty,
// else "fake_quillmark.json" in the working directory. It holds an array of
// entries; the first entry whose "args" match the arguments (the program name
// not counted) decides what the fake does:
//
//   {
//     "args": ["check", "--json"],  // the exact argument list, or "*" for any
//     "when_file": "src/code.py",   // and only when this file exists in the working
//                                   // directory, so one script can tell projects apart
//     "when_contains": "shell_like",  // and only when that file holds this text
//     "stderr_first_bytes": 0,      // this many 'x' bytes on stderr before anything else
//     "report_invocation": false,   // when true, first write one line of JSON on stdout:
//                                   // {"args": [...], "cwd": "...", "stdin": "...",
//                                   //  "open_fds": [0, 1, 2]}
//                                   // (stdin is what descriptor 0 points at, open_fds
//                                   // every descriptor open when the fake started)
//     "stdout": "",                 // text for standard output
//     "stdout_hex": "",             // raw bytes after it, two hex digits each ("ff00")
//     "stdout_repeat": 1,           // how many times "stdout" + "stdout_hex" is written
//     "stderr": "",                 // the same three for standard error, written after
//     "stderr_hex": "",             // standard output
//     "stderr_repeat": 1,
//     "close_stdout": false,        // when true, close standard output before writing
//                                   // standard error
//     "pid_file": "/abs/pids",      // append the fake's process id to this file, one
//                                   // line, and that of every process it leaves behind
//     "ignore_sigterm": false,      // when true, ignore SIGTERM from the start
//     "leave_process": {            // after writing, start a process that outlives the
//       "holding": "stdout",        // fake for minutes, holding "stdout" or "stderr"
//       "own_session": false        // (the other one closed) or "none"; with
//     },                            // own_session a grandchild in a session of its own
//     "read_tty": false,            // when true, then read a byte from /dev/tty, if it
//                                   // opens (it stops a process in the background)
//     "stop_self": false,           // when true, then stop by SIGSTOP
//     "sleep_seconds": 0,           // then wait this long (a fraction allowed)
//     "exit": 0,                    // the exit code
//     "signal": 9                   // instead of exiting, end by this signal
//   }
//
// Every member but "args" is optional. When $FAKE_QUILLMARK_LOG names a file,
// each run appends one line {"args": [...], "cwd": "..."} to it. A script that
// cannot be read, or arguments that no entry matches, end the fake with exit
// code 99 and a message on stderr starting "fake_quillmark: ".

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

constexpr int kScriptError = 99;

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      std::_Exit(98);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

[[noreturn]] void give_up(const std::string& message) {
  write_all(STDERR_FILENO, "fake_quillmark: " + message + "\n");
  std::_Exit(kScriptError);
}

// Taken before the fake opens anything itself.
std::vector<int> open_descriptors() {
  std::vector<int> fds;
  DIR* directory = ::opendir("/proc/self/fd");
  if (directory == nullptr) {
    return fds;
  }
  const int own = ::dirfd(directory);
  while (const dirent* entry = ::readdir(directory)) {
    if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own) {
      fds.push_back(std::atoi(entry->d_name));
    }
  }
  ::closedir(directory);
  std::sort(fds.begin(), fds.end());
  return fds;
}

std::string current_directory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

std::string link_target(const char* link) {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink(link, buffer, sizeof buffer);
  return length < 0 ? "" : std::string(buffer, static_cast<std::size_t>(length));
}

Json read_script() {
  const char* named = std::getenv("FAKE_QUILLMARK_SCRIPT");
  const std::string path = named != nullptr && *named != '\0' ? named : "fake_quillmark.json";
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    give_up("cannot read the script " + path + ": " + std::strerror(errno));
  }
  try {
    Json script = Json::parse(file);
    if (!script.is_array()) {
      give_up("the script " + path + " is not an array of entries");
    }
    return script;
  } catch (const Json::exception& error) {
    give_up("the script " + path + " is not JSON: " + error.what());
  }
}

// True when `path` exists and holds `text` (any file holds the empty text).
bool file_contains(const std::string& path, const std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return false;
  }
  const std::string contents{std::istreambuf_iterator<char>(file), {}};
  return contents.find(text) != std::string::npos;
}

const Json& matching_entry(const Json& script, const Json& arguments) {
  for (const Json& entry : script) {
    const Json args = entry.value("args", Json());
    const std::string when_file = entry.value("when_file", std::string());
    const bool project_fits =
        when_file.empty() || file_contains(when_file, entry.value("when_contains", std::string()));
    if ((args == "*" || args == arguments) && project_fits) {
      return entry;
    }
  }
  give_up("no script entry matches the arguments " + arguments.dump());
}

std::string bytes_of_hex(const std::string& hex) {
  if (hex.size() % 2 != 0) {
    give_up("odd number of hex digits in \"" + hex + "\"");
  }
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = hex.substr(i, 2);
    const long value = std::strtol(pair.c_str(), &end, 16);
    if (end != pair.c_str() + 2) {
      give_up("not a hex byte: \"" + pair + "\"");
    }
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

void write_stream(int fd, const Json& entry, const std::string& name) {
  const std::string once =
      entry.value(name, std::string()) + bytes_of_hex(entry.value(name + "_hex", std::string()));
  const auto repeat = entry.value(name + "_repeat", std::uint64_t{1});
  for (std::uint64_t i = 0; i < repeat; ++i) {
    write_all(fd, once);
  }
}

void append_log(const Json& arguments, const std::string& cwd) {
  const char* log = std::getenv("FAKE_QUILLMARK_LOG");
  if (log == nullptr || *log == '\0') {
    return;
  }
  const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    give_up(std::string("cannot open the log ") + log + ": " + std::strerror(errno));
  }
  // One write per line, so that parallel runs never interleave inside a line.
  write_all(fd, Json{{"args", arguments}, {"cwd", cwd}}.dump() + "\n");
  ::close(fd);
}

// How long a process left behind lives when nothing stops it: longer than any
// test waits, short enough that a failed test leaves no process for long.
constexpr std::chrono::minutes kLeftBehindLifetime{5};

void append_pid(const std::string& pid_file, pid_t pid) {
  if (pid_file.empty()) {
    return;
  }
  const int fd = ::open(pid_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    give_up("cannot open the pid file " + pid_file + ": " + std::strerror(errno));
  }
  write_all(fd, std::to_string(pid) + "\n");
  ::close(fd);
}

pid_t fork_or_give_up() {
  const pid_t child = ::fork();
  if (child < 0) {
    give_up(std::string("fork: ") + std::strerror(errno));
  }
  return child;
}

// What a process left behind does: hold `holding` open and wait.
[[noreturn]] void linger(const std::string& holding) {
  if (holding != "stdout") {
    ::close(STDOUT_FILENO);
  }
  if (holding != "stderr") {
    ::close(STDERR_FILENO);
  }
  std::this_thread::sleep_for(kLeftBehindLifetime);
  std::_Exit(0);
}

// Forks a process that keeps one output stream open and outlives the fake; with
// `own_session` it is a grandchild born in a session of its own. Its id is in the
// pid file before this returns.
void leave_process(const Json& how, const std::string& pid_file) {
  const std::string holding = how.value("holding", std::string("stdout"));
  if (holding != "stdout" && holding != "stderr" && holding != "none") {
    give_up("leave_process holds \"stdout\", \"stderr\" or \"none\", not \"" + holding + "\"");
  }
  if (!how.value("own_session", false)) {
    const pid_t child = fork_or_give_up();
    if (child == 0) {
      linger(holding);
    }
    append_pid(pid_file, child);
    return;
  }
  const pid_t child = fork_or_give_up();
  if (child == 0) {
    ::setsid();
    const pid_t grandchild = fork_or_give_up();
    if (grandchild == 0) {
      linger(holding);
    }
    append_pid(pid_file, grandchild);
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
}

// A program that asks its user: without a terminal it goes on at once.
void read_terminal() {
  const int fd = ::open("/dev/tty", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  char byte = 0;
  [[maybe_unused]] const ssize_t got = ::read(fd, &byte, 1);
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<int> fds = open_descriptors();
  const std::string cwd = current_directory();
  Json arguments = Json::array();
  for (int i = 1; i < argc; ++i) {
    arguments.push_back(argv[i]);
  }
  append_log(arguments, cwd);
  const Json script = read_script();
  const Json& entry = matching_entry(script, arguments);
  const std::string pid_file = entry.value("pid_file", std::string());
  append_pid(pid_file, ::getpid());
  if (entry.value("ignore_sigterm", false)) {
    ::signal(SIGTERM, SIG_IGN);
  }
  write_all(STDERR_FILENO, std::string(entry.value("stderr_first_bytes", std::size_t{0}), 'x'));
  if (entry.value("report_invocation", false)) {
    const Json report = {{"args", arguments},
                         {"cwd", cwd},
                         {"stdin", link_target("/proc/self/fd/0")},
                         {"open_fds", fds}};
    write_all(STDOUT_FILENO, report.dump() + "\n");
  }
  write_stream(STDOUT_FILENO, entry, "stdout");
  if (entry.value("close_stdout", false)) {
    ::close(STDOUT_FILENO);
  }
  write_stream(STDERR_FILENO, entry, "stderr");
  if (entry.contains("leave_process")) {
    leave_process(entry["leave_process"], pid_file);
  }
  if (entry.value("read_tty", false)) {
    read_terminal();
  }
  if (entry.value("stop_self", false)) {
    ::raise(SIGSTOP);
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(entry.value("sleep_seconds", 0.0)));
  if (entry.contains("signal")) {
    // The default action, not a handler a sanitizer runtime may have installed.
    const int signal_number = entry["signal"].get<int>();
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    give_up("signal " + entry["signal"].dump() + " did not end the fake");
  }
  return entry.value("exit", 0);
}
