#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tool/manifest/manifest.h"
#include "tool/scan/project_files.h"

namespace tool {

// The manifest's scan roots checked against the disk, as project-relative paths with '/'
// ("" is the project root itself, the default when [scan] has no roots). Throws
// ManifestError at the root's place in the manifest when a root does not exist, is
// absolute, or leads out of the project ("../x", or a link to outside).
std::vector<std::string> resolve_roots(const ProjectFiles& project, const Manifest& manifest);

// The same for the project at `project_root`, opened here.
std::vector<std::string> resolve_roots(const std::filesystem::path& project_root,
                                       const Manifest& manifest);

}  // namespace tool
