#pragma once

#include <vector>

#include "tool/manifest/manifest.h"
#include "tool/scan/project_files.h"

namespace tool {

// Reads the files each [[sources]] entry names through `project`, the checkout's reader
// (inside the project, no link out, none past its size limit), and makes their requirements,
// entry by entry and each entry's files in path order. A .reqifz is read as an archive, any
// other file of format "reqif" as a .reqif file. Throws ManifestError at the entry when its
// path leads out of the project or matches no file, and naming the file when it cannot be
// read or is no ReqIF or needs.json (not XML, a DTD, a damaged archive).
std::vector<ImportedSource> import_sources(const ProjectFiles& project,
                                           const std::vector<SourceDeclaration>& sources);

}  // namespace tool
