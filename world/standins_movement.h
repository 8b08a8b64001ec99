/** @file standins_movement.h Operations of the coverage, visibility, attack-rule, finder,
 *  damage, firing, building, mines, deposit and carrier modules that placement and movement
 *  call. Each has a minimal harmless body here until its owning module provides it; the
 *  declarations then move to the owners' headers. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

