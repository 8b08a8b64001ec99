/** @file standins_worldgen.h Operations of other world modules that world generation needs
 *  and that are not built yet: the square searches, the unit finders, mining rates and
 *  wildlife packs. Each has a minimal body here and goes when its owning module
 *  arrives. Main thread only. */
#pragma once
#include <cstdint>

#include "core/arrays.h"
#include "world/deposits.h"
#include "world/mining.h"
#include "world/standins_economy.h"

class UNITINFO;


