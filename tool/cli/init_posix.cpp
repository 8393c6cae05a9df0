#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tool/base/file_descriptor.h"
#include "tool/base/temporary_file.h"
#include "tool/cli/checked_output.h"
#include "tool/cli/init.h"
#include "tool/manifest/errors.h"
#include "tool/manifest/extensions.h"
#include "tool/manifest/manifest.h"
#include "tool/scan/directory.h"

namespace tool {

namespace {

// Directories that hold what a build or a package manager made, not the project's own text.
constexpr std::array<std::string_view, 12> kOutputDirectories = {
    "build", "dist",        "node_modules", "out", "target",   "vendor",
    "venv",  "__pycache__", "bin",          "obj", "coverage", "site-packages"};

// A TOML basic string. JSON's string escapes are all TOML escapes too; a name that is not
// valid UTF-8 cannot be written in TOML at all, and gives nothing.
std::optional<std::string> toml_string(std::string_view text) {
  try {
    return nlohmann::json(text).dump();
  } catch (const nlohmann::json::type_error&) {
    return std::nullopt;
  }
}

// Where a starter manifest scans: its roots and exclude patterns, as TOML strings.
struct StarterScan {
  std::vector<std::string> roots;
  std::vector<std::string> exclude;
};

bool is_output_directory(std::string_view name) {
  return std::find(kOutputDirectories.begin(), kOutputDirectories.end(), name) !=
         kOutputDirectories.end();
}

std::vector<std::string> quoted(const std::vector<std::string>& names) {
  std::vector<std::string> strings;
  for (const auto& name : names) {
    if (auto string = toml_string(name)) {
      strings.push_back(std::move(*string));
    }
  }
  return strings;
}

// The directories at the top worth scanning, by name; or, when a file at the top is one a
// check reads (a README, a Makefile, docs), the project root itself less hidden names and
// build output, so that the tags of those files count.
StarterScan starter_scan(const std::filesystem::path& directory) {
  DirectoryListing listing = list_directory(directory.string());
  const ExtensionMap extensions;
  std::vector<std::string> names;
  bool text_at_top = false;
  for (const auto& entry : listing.entries) {
    if (entry.name.starts_with('.')) {
      continue;
    }
    if (entry.kind == EntryKind::kDirectory && !is_output_directory(entry.name)) {
      names.push_back(entry.name);
    }
    if (entry.kind == EntryKind::kFile && entry.name != kManifestName &&
        extensions.language_for(entry.name)) {
      text_at_top = true;
    }
  }
  if (!text_at_top) {
    std::sort(names.begin(), names.end());
    return {quoted(names), {}};
  }
  // ".*" is every hidden name at the top ("*" stays within a name); the walk enters no
  // excluded directory.
  std::vector<std::string> exclude = {".*"};
  for (const std::string_view output : kOutputDirectories) {
    exclude.push_back(fmt::format("{}/", output));
  }
  return {quoted({"."}), quoted(exclude)};
}

std::string starter_manifest(const StarterScan& scan) {
  const std::string roots_line =
      scan.roots.empty()
          ? std::string(
                "# roots = [\"docs\", \"src\", \"tests\"]   # without roots: the whole project")
          : fmt::format("roots = [{}]", fmt::join(scan.roots, ", "));
  const std::string exclude_line =
      scan.exclude.empty() ? std::string("exclude = []")
                           : fmt::format("exclude = [\n  {},\n]", fmt::join(scan.exclude, ",\n  "));
  return fmt::format(R"(# The requirements of this project and where their evidence is.
# A tag such as [impl->REQ-EXAMPLE-001] in a comment of a file under the roots is
# evidence; "quillmark check" says what is missing, "quillmark --help" says more.

[scan]
# Directories scanned for tags, relative to this file.
{}
# Globs of project-relative paths left out: "*" within a name, "**" across names.
{}

# Extensions quillmark does not know, mapped to a comment family (c_like, hash,
# markdown, python, roff, tla):
# [scan.extensions]
# ".tpl" = "c_like"

# Requirement types, if you sort requirements by type:
# [types]
# FR = {{ description = "Functional requirement" }}

[[requirements]]
id = "REQ-EXAMPLE-001"
title = "Replace this example with a requirement of yours"
# Stages: doc, impl, unit, int. Each required stage needs a tag in a comment, as in
# <!-- [doc->REQ-EXAMPLE-001] --> in Markdown or // [impl->REQ-EXAMPLE-001] in code.
required_stages = ["doc", "impl"]

# Groups name sets of requirements for "quillmark check --group NAME":
# [[groups]]
# name = "release-1"
# requirements = ["REQ-EXAMPLE-001"]
)",
                     roots_line, exclude_line);
}

void write_new_file(const std::filesystem::path& directory, std::string_view name,
                    std::string_view text) {
  const std::filesystem::path path = directory / name;
  const FileDescriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.is_open()) {
    throw CannotWrite(fmt::format("{}: {}", path.string(), std::strerror(errno)));
  }
  const auto exists = [&] {
    return InvalidArgument(
        fmt::format("{} exists already; edit it, or remove it to start anew", path.string()));
  };

  // A link at the name counts as a file there: it is neither followed nor replaced.
  struct stat info {};

  if (::fstatat(folder.get(), std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    throw exists();
  }
  // Written beside it and given its name only when whole, so that no one ever reads half a
  // manifest, and never through a link planted at the temporary name.
  TemporaryFile temporary(folder.get(), name, 0666);
  if (!temporary.is_open()) {
    throw CannotWrite(fmt::format("{}: {}", path.string(), std::strerror(errno)));
  }
  // Written as the report is, so that a full disk is said.
  CheckedOutput output(temporary.descriptor());
  std::ostream stream(&output);
  stream << text;
  if (const auto error = output.finish()) {
    throw CannotWrite(fmt::format("{}: {}", path.string(), *error));
  }
  // A manifest that appeared since the check is not replaced either.
  if (const int error = temporary.place_new(); error == EEXIST) {
    throw exists();
  } else if (error != 0) {
    throw CannotWrite(fmt::format("{}: {}", path.string(), std::strerror(error)));
  }
}

}  // namespace

Exit init_project(const std::filesystem::path& directory, std::ostream& out) {
  const StarterScan scan = starter_scan(directory);
  write_new_file(directory, kManifestName, starter_manifest(scan));
  std::string roots;
  if (!scan.exclude.empty()) {
    roots =
        " with the root \".\" (the files at the top hold text), less hidden names and "
        "build output";
  } else if (!scan.roots.empty()) {
    roots = fmt::format(" with the roots {}", fmt::join(scan.roots, ", "));
  }
  out << fmt::format("wrote {}{}; declare your requirements there, then run \"quillmark check\"\n",
                     (directory / kManifestName).string(), roots);
  return Exit::ok;
}

}  // namespace tool
