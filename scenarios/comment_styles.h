#pragma once

#include "harness/case.h"

// From which comment forms tags are read: TLA+ line comments (not block
// comments), shell and PowerShell `#` comments, TypeScript `//` comments.
namespace scenarios {

extern const harness::Case tla_tags_are_scanned_case;
extern const harness::Case shell_and_powershell_tags_are_scanned_case;
extern const harness::Case typescript_tags_under_later_scan_roots_are_scanned_case;

}  // namespace scenarios
