#pragma once

#include <filesystem>
#include <functional>

namespace tool::lsp {

// Finds the project that holds a directory (the command line's search for quillmark.toml);
// throws ManifestError when there is none.
using ProjectFinder = std::function<std::filesystem::path(const std::filesystem::path&)>;

// Serves the Language Server Protocol on standard input and output until the client sends
// `exit` or goes away: diagnostics of the editor's text, definitions, references, hover,
// completion, symbols and quick fixes, from an index of the project's tags kept in memory.
// The project is the one holding the client's workspace folder, found by `find_project`,
// or `start` when the client names none. Returns 0 after shutdown and exit, 1 when the
// client went away or exited without shutdown, as the protocol asks. A broken message is
// answered or logged, never fatal.
int serve_language_server(const std::filesystem::path& start, const ProjectFinder& find_project);

}  // namespace tool::lsp
