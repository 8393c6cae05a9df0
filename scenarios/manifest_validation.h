#pragma once

#include "harness/case.h"

// Manifests the tool must reject with a manifest error that names the fault.
namespace scenarios {

extern const harness::Case unknown_extension_family_is_manifest_error_case;
extern const harness::Case group_referencing_undeclared_id_is_manifest_error_case;

}  // namespace scenarios
