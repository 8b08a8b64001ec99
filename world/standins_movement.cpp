// Minimal bodies of the operations other modules own (see standins_movement.h).
#include "world/standins_movement.h"

#include "world/mapstate.h"
#include "world/unit.h"








