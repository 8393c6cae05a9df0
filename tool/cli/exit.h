#pragma once

namespace tool {

// The process's exit status. Only main turns a run's outcome or an error into one.
enum class Exit {
  ok = 0,
  // `check` or `trace` has at least one finding in scope.
  findings = 1,
  // `lsp` ended by an exit that no shutdown came before, or by its client going away. The
  // protocol asks for status 1, which is the number of `findings`: one status, named here for
  // the language server's callers, so that no one takes it for a second value.
  lsp_unclean_exit = findings,
  // The command line asks for something the tool or the manifest does not offer.
  invalid_argument = 2,
  // quillmark.toml is missing, unreadable or inconsistent.
  manifest_error = 3,
  // The run could not be completed: its report could not be written (a full disk, a closed
  // pipe), a file could not be created, or the tool met a fault of its own. Never a
  // verdict on the project.
  failed = 4,
};

}  // namespace tool
