/*
 * Empty bodies that leave units untouched; a self-destruct is never confirmed.
 */
#include "world/standins_unitdata.h"

#include "world/neighbours.h"
#include "world/unit.h"

void ContinueUnit(UNITINFO*) {}
void ApplyActionToGroup(UNITINFO*, UnitActionHandler) {}
bool ConfirmSelfDestruct() { return false; }

