#pragma once

// Which files are scanned and with which comment syntax: extensions mapped to a
// comment family by the manifest, and paths the manifest excludes.
namespace scenarios {

void mapped_extensions_are_scanned_via_their_family();
void excluded_paths_are_not_scanned();

}  // namespace scenarios
