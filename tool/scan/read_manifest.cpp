/*
 * Reads the manifest's text through the open project and goes over it twice: first for its source
 * declarations alone, so that import_sources can fetch those files, then whole, with what they
 * gave.
 */
#include "tool/scan/read_manifest.h"

#include <fmt/format.h>

#include "tool/scan/import_sources.h"

namespace tool {

std::string read_manifest_text(const ProjectFiles& project) {
  const std::string name(kManifestName);
  InputFile file = project.open(name);
  if (file.vanished()) {
    throw ManifestError({name},
                        "no manifest in this directory; run quillmark in the project root, "
                        "next to its quillmark.toml");
  }
  std::string text;
  // Other failures to open surface here too: read_all then returns false with error() set.
  if (!file.read_all(text)) {
    throw ManifestError({name}, fmt::format("cannot read: {}", *file.error()));
  }
  return text;
}

Manifest read_manifest(const ProjectFiles& project) {
  const std::string text = read_manifest_text(project);
  return parse_manifest(text, kManifestName,
                        import_sources(project, read_source_declarations(text)));
}

}  // namespace tool
