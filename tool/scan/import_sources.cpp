/*
 * Turns each declared source into imported requirements: its path is expanded to files, each file
 * is read whole through the project's reader, and its format and suffix pick the parser. Results
 * are appended to one list in the order of the entries and then of their files. The first failure
 * ends the whole import with an exception, and what the parsers throw is rewritten to carry a
 * manifest position.
 */
#include "tool/scan/import_sources.h"

#include <fmt/format.h>

#include "tool/base/ascii_case.h"
#include "tool/interchange/needs_json.h"
#include "tool/interchange/read_reqif.h"
#include "tool/interchange/reqifz_archive.h"
#include "tool/manifest/import_source.h"
#include "tool/scan/glob_files.h"

namespace tool {

namespace {

std::string_view ltrim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  return text;
}

std::string read_source_file(const ProjectFiles& project, const std::string& path) {
  InputFile file = project.open(path);
  std::string bytes;
  // Tested before the read so that a refused link gets its own message and not the general one for
  // an unreadable file.
  if (file.leads_out()) {
    throw ManifestError({path}, fmt::format("source file leads out of the project: {} (sources "
                                            "are read only inside the project)",
                                            file.error().value_or("")));
  }
  if (!file.read_all(bytes)) {
    throw ManifestError(
        {path}, fmt::format("cannot read source file: {}", file.error().value_or("unknown error")));
  }
  return bytes;
}

// The reader's message, "file:line: what", as a manifest error at that place.
ManifestError reader_error(const std::string& path, std::string_view message,
                           const SourceDeclaration& source) {
  SourcePosition where{path};
  if (message.starts_with(path + ":")) {
    message.remove_prefix(path.size() + 1);
    std::size_t digits = 0;
    while (digits < message.size() && message[digits] >= '0' && message[digits] <= '9') {
      where.line = where.line * 10 + static_cast<std::size_t>(message[digits] - '0');
      ++digits;
    }
    if (digits > 0 && message.substr(digits).starts_with(": ")) {
      message.remove_prefix(digits + 2);
    } else {
      where.line = 0;
      message = ltrim(message);
    }
  }
  return ManifestError(where, fmt::format("{} (a file of [[sources]] at {})", message,
                                          format_position(source.where)));
}

void import_file(const ProjectFiles& project, const SourceDeclaration& source,
                 const std::string& path, std::vector<ImportedSource>& imported) {
  // Read outside the try block, since its errors already name the file and need no rewriting.
  const std::string bytes = read_source_file(project, path);
  try {
    if (source.format == SourceFormat::kNeedsJson) {
      imported.push_back(import_needs(source, path, read_needs_json(bytes, path)));
    } else if (lowercase_ascii(path).ends_with(".reqifz")) {
      const auto entries = reqif_files_in_archive(bytes, path, project.size_limit());
      if (entries.empty()) {
        read_reqifz(bytes, path, project.size_limit());  // Throws: the archive holds no .reqif.
      }
      for (const ArchivedReqif& entry : entries) {
        // An entry is shown as "a.reqifz!b.reqif". A message that starts so does not match the
        // path and colon reader_error looks for, so the entry's name stays in the text.
        const std::string shown = fmt::format("{}!{}", path, entry.name);
        imported.push_back(import_reqif(source, path, read_reqif(entry.bytes, shown), shown));
      }
    } else {
      imported.push_back(import_reqif(source, path, read_reqif(bytes, path), path));
    }
  } catch (const InterchangeError& error) {
    throw reader_error(path, error.what(), source);
  }
}

}  // namespace

std::vector<ImportedSource> import_sources(const ProjectFiles& project,
                                           const std::vector<SourceDeclaration>& sources) {
  std::vector<ImportedSource> imported;
  for (const SourceDeclaration& source : sources) {
    const GlobFiles glob = glob_files(project.root(), source.path);
    // Must come before the test for no files: a path that leads out also has an empty list, and
    // would be reported as matching nothing.
    if (glob.leads_out) {
      throw ManifestError(source.where,
                          fmt::format("[[sources]] path \"{}\": {} (sources are read only inside "
                                      "the project)",
                                      source.path, *glob.leads_out));
    }
    if (glob.files.empty()) {
      throw ManifestError(source.where,
                          fmt::format("[[sources]] path \"{}\" matches no file", source.path));
    }
    // Nothing is merged across entries: a file that two of them match is imported once for each.
    for (const std::string& path : glob.files) {
      import_file(project, source, path, imported);
    }
  }
  return imported;
}

}  // namespace tool
