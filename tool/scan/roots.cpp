/*
 * Turns each root written in the manifest into a normalized project-relative path, or throws at
 * that root's place in the manifest. A root is judged first by its spelling, then by whether it
 * exists, and last by where its links lead, so the disk is not asked about a path that climbs out
 * as written. The manifest's order is kept, and so are duplicates.
 */
#include "tool/scan/roots.h"

#include <fmt/format.h>

#include "tool/scan/project_files.h"

namespace tool {

namespace fs = std::filesystem;

namespace {

std::string resolve_root(const ProjectFiles& project, const ScanRoot& root) {
  const fs::path written(root.path);
  const fs::path normal = written.lexically_normal();
  // Normalizing first shows a climb wherever it is written: "a/../../x" becomes "../x" and is
  // refused, while "a/../b" becomes "b" and passes.
  if (written.is_absolute() || (!normal.empty() && *normal.begin() == "..")) {
    throw ManifestError(root.where, fmt::format("scan root \"{}\" leaves the project (roots are "
                                                "relative to the project root)",
                                                root.path));
  }
  std::error_code error;
  const auto status = project.status(normal, LastLink::kFollow, error);
  if (!fs::exists(status)) {
    // A root the system will not let us look at is not a missing one: say why.
    if (error && error != std::errc::no_such_file_or_directory &&
        error != std::errc::not_a_directory) {
      throw ManifestError(root.where,
                          fmt::format("scan root \"{}\": {}", root.path, error.message()));
    }
    throw ManifestError(root.where, fmt::format("scan root \"{}\" does not exist (create it or "
                                                "remove it from roots)",
                                                root.path));
  }
  // A link to outside shows only in the resolved path; the path returned below keeps its links
  // unresolved.
  const fs::path real = project.resolve(normal, error);
  if (error) {
    throw ManifestError(root.where,
                        fmt::format("scan root \"{}\": {}", root.path, error.message()));
  }
  if (!is_within(real, project.real_root())) {
    throw ManifestError(root.where, fmt::format("scan root \"{}\" leaves the project (it links "
                                                "to {})",
                                                root.path, real.string()));
  }
  // Normalizing keeps a trailing slash: "src/" and "src/." both give "src/", cut here to "src".
  std::string relative = normal.generic_string();
  while (relative.ends_with('/')) {
    relative.pop_back();
  }
  return relative == "." ? std::string() : relative;
}

}  // namespace

std::vector<std::string> resolve_roots(const ProjectFiles& project, const Manifest& manifest) {
  if (manifest.roots.empty()) {
    return {std::string()};
  }
  std::vector<std::string> roots;
  for (const auto& root : manifest.roots) {
    roots.push_back(resolve_root(project, root));
  }
  return roots;
}

std::vector<std::string> resolve_roots(const fs::path& project_root, const Manifest& manifest) {
  return resolve_roots(ProjectFiles(project_root), manifest);
}

}  // namespace tool
