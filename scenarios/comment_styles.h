#pragma once

// From which comment forms tags are read: TLA+ line comments (not block
// comments), shell and PowerShell `#` comments, TypeScript `//` comments.
namespace scenarios {

void tla_tags_are_scanned();
void shell_and_powershell_tags_are_scanned();
void typescript_tags_under_later_scan_roots_are_scanned();

}  // namespace scenarios
