#pragma once

namespace tool {

// The process's exit status. Only main turns a run's outcome or an error into one.
enum class Exit {
  ok = 0,
  // `check` or `trace` has at least one finding in scope.
  findings = 1,
  // The command line asks for something the tool or the manifest does not offer.
  invalid_argument = 2,
  // quillmark.toml is missing, unreadable or inconsistent.
  manifest_error = 3,
  // A fault of the tool itself (an exception nobody expected); never a user's mistake.
  internal_error = 4,
};

}  // namespace tool
