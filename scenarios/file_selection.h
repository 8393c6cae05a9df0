#pragma once

#include "harness/case.h"

// Which files are scanned and with which comment syntax: extensions mapped to a
// comment family by the manifest, and paths the manifest excludes.
namespace scenarios {

extern const harness::Case mapped_extensions_are_scanned_via_their_family_case;
extern const harness::Case excluded_paths_are_not_scanned_case;

}  // namespace scenarios
