// The area search tasks: exploring around a square, and the search for mines.
#include "ai/searchtasks.h"

#include "core/smartobject.h"
#include "world/unit.h"

// Not part of this build yet: nothing is made.
Task* NewExploreTask(int16_t, int16_t, int16_t) { return nullptr; }

// Not part of this build yet: nothing is made.
Task* NewFindMinesTask(int16_t, int16_t, int16_t) { return nullptr; }

// Not part of this build yet: nothing is made, and the unit waits where it stands.
Task* NewMoveHomeTask(UNITINFO*, Task*) { return nullptr; }

void RemoveUnitFromTaskList(SmartList& units, UNITINFO* unit) {
    if (unit) units.remove(unit);
}
