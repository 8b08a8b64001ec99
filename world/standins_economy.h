/** @file standins_economy.h Operations of the unit finders, coverage, unit removal, unit
 *  paths and carrier modules that the economy calls, each with a small stand-in body until
 *  its owning module provides it; the declarations then move to the owners' headers. Main
 *  thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

