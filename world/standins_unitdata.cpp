#include "world/standins_unitdata.h"

#include "world/neighbours.h"
#include "world/unit.h"

void ComputeScreenRects(UNITINFO*) {}
void UpdateUnitAttributes(UNITINFO*) {}
void RemoveUnitAndLeaveRubble(UNITINFO*) {}
bool CanBeUpgraded(const UNITINFO*) { return false; }
void ContinueUnit(UNITINFO*) {}
void ApplyActionToGroup(UNITINFO*, UnitActionHandler) {}
bool FindFreeSquareAround(int32_t, UNITINFO*, int16_t*, int16_t*, int, int, int) { return false; }
bool ConfirmSelfDestruct() { return false; }

// The choices set their value after closing the popup.
namespace {
void setChoice(UNITINFO* unit, int32_t UNITINFO::*field, int32_t value) {
    CloseUnitActionMenu(1, 1);
    unit->*field = value;
}
}  // namespace

void ActionAutoFireNone(void*, UNITINFO* unit) { setChoice(unit, &UNITINFO::auto_fire, 0); }
void ActionAutoFireThreats(void*, UNITINFO* unit) { setChoice(unit, &UNITINFO::auto_fire, 1); }
void ActionAutoFireAll(void*, UNITINFO* unit) { setChoice(unit, &UNITINFO::auto_fire, 2); }
void ActionAutoFireDisable(void*, UNITINFO* unit) { setChoice(unit, &UNITINFO::auto_fire, 3); }
void ActionAutoFireSteal(void*, UNITINFO* unit) { setChoice(unit, &UNITINFO::auto_fire, 4); }
void ActionAutoMoveHold(void*, UNITINFO* unit) { setChoice(unit, &UNITINFO::auto_move, 0); }
void ActionAutoMoveRetreat(void*, UNITINFO* unit) { setChoice(unit, &UNITINFO::auto_move, 1); }
void ActionAutoMoveAdvance(void*, UNITINFO* unit) { setChoice(unit, &UNITINFO::auto_move, 2); }
void ActionAutoMoveRepair(void*, UNITINFO* unit) { setChoice(unit, &UNITINFO::auto_move, 3); }
void ProjectRectToScreen(UnitRect&, int16_t) {}
void UpdateDamageDisplay(UNITINFO*) {}
