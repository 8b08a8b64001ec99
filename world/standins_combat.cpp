// Harmless bodies of the operations that other world modules will own (see the header):
// no coverage or footprints change, the attack rules accept every pairing, the finders
// look only at the square index, and the economy does nothing.
#include "world/standins_combat.h"

#include <cstdlib>

#include "world/mapstate.h"
#include "world/unit.h"
#include "world/unitlists.h"















