#pragma once

#include "tool/manifest/manifest.h"
#include "tool/scan/project_files.h"

namespace tool {

// Reads quillmark.toml in the project and parses it. Throws ManifestError when the file is
// missing, leads out of the project, is no regular file, is larger than the project's size
// limit or cannot be read (saying why, never quoting what it holds), or as parse_manifest
// does; with [[sources]], the files they name are read and their requirements added, or it
// throws as import_sources does.
Manifest read_manifest(const ProjectFiles& project);

// The manifest's text, as read_manifest reads it, for a caller that keeps it.
std::string read_manifest_text(const ProjectFiles& project);

}  // namespace tool
