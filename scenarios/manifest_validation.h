#pragma once

// Manifests the tool must reject with a manifest error that names the fault.
namespace scenarios {

void unknown_extension_family_is_manifest_error();
void group_referencing_undeclared_id_is_manifest_error();

}  // namespace scenarios
