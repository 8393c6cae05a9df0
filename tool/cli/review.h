#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tool/cli/exit.h"
#include "tool/cli/options.h"
#include "tool/cli/stamp_edits.h"
#include "tool/scan/project_files.h"
#include "tool/scan/scan.h"

namespace tool {

// One file `quillmark review` rewrites: its bytes as read, and as the stamps leave them.
struct StampedFile {
  // Project-relative with '/'.
  std::string path;
  std::string before;
  std::string after;
  std::vector<ByteEdit> edits;
};

// What stands between `quillmark review` and the files it writes: whether someone is there
// to ask, how to ask them, and a test's hook that runs just before a file is compared with
// the bytes read and renamed into place.
struct ReviewConsole {
  // Standard input and output are a terminal.
  bool interactive = false;
  // Asks on `out` whether to write the edits shown; true for yes.
  std::function<bool(std::ostream& out)> confirm;
  std::function<void(const std::string& path)> before_commit;
};

// The files that stamping the links of `options.review_ids` (or with --init, of every
// requirement) changes, read through `project`, quillmark.toml first and then in path order.
// Notes on `left_alone` what could not be stamped without touching more than a stamp.
std::vector<StampedFile> plan_stamps(const ProjectFiles& project, const Manifest& manifest,
                                     const std::string& manifest_text, const ScanResult& scan,
                                     const Options& options, std::vector<std::string>& left_alone);

// Writes each file whole, with its mode and owner, in place of the one read; a file whose
// bytes on disk are no longer those read is not written. Returns the paths refused that way.
// Throws CannotWrite when a file cannot be written at all.
std::vector<std::string> write_stamped(const ProjectFiles& project,
                                       const std::vector<StampedFile>& files,
                                       const ReviewConsole& console);

// `quillmark review`: plans the stamps, shows them as a unified diff with --dry-run (and
// writes nothing), or asks on a terminal without -y, then writes them. Refuses (an invalid
// argument) to write off a terminal without -y. Throws CannotWrite naming each file that
// changed since it was read, once the others are written.
Exit review_project(const Options& options, const std::filesystem::path& project_root,
                    std::ostream& out, const ReviewConsole& console);

}  // namespace tool
