/** @file unitgroups.h The game screen's work around movement groups: the ten number-key
 *  slots, the formation marks that the right button paints for the selected group (one
 *  destination square per member) and the selection pause of single-player games. The
 *  game input and the click handlers call it; the world calls ClearUnitHotkey and the
 *  pause operations (world/neighbours.h). Main thread. */
#pragma once
#include <cstdint>
#include <vector>

class SmartList;
class UNITINFO;

/** The ten number-key slots: a movement group, or null (saved with the game). */
constexpr int kNumberKeyGroupCount = 10;
extern SmartList* gNumberKeyGroups[kNumberKeyGroupCount];
/** Ctrl+digit: stores the selected mobile unit's group (made when it has none) in the slot;
 *  false when no mobile unit is selected. */
bool BindNumberKeyGroup(int slot);
/** The first unit of the slot's group, or null for an empty slot. */
UNITINFO* NumberKeyGroupLeader(int slot);
/** Every slot that holds the group is emptied. */
void ClearUnitHotkey(SmartList* group);
/** Empties the ten slots (game start). */
void ResetNumberKeyGroups();

/** One painted destination square. */
struct FormationPoint {
    int16_t x = 0;
    int16_t y = 0;
};
/** Edit modes of the formation marks. */
constexpr uint8_t kMarksNotEditing = 0;
constexpr uint8_t kMarksAdding = 1;
constexpr uint8_t kMarksRemoving = 2;
struct FormationMarks {
    uint8_t active = 0;     ///< at least one mark exists
    uint8_t editMode = kMarksNotEditing;
    std::vector<FormationPoint> marks;
};
extern FormationMarks gFormationMarks;
// The marks' squares are 1 in the map view's square mark grid (gSquareMarks,
// session/mapview/overlaycells.h), which the map drawing shows.

/** Paints or erases the mark at the square for the selected group (the first square of an
 *  edit decides which). */
void ToggleFormationMark(int16_t x, int16_t y);
/** Clears the grid byte of every mark and redraws its square. */
void ClearFormationMarkSquares();
/** ClearFormationMarkSquares, then no marks and no edit. */
void ResetFormationMarks();
/** Hands each member the mark nearest its place in the group and sets the leader's
 *  destination to the marks' centre (ResetFormationMarks without a group or marks). */
void AssignFormationMarks();
/** With marks and a group leader: AssignFormationMarks and the leader's move; true then. */
bool CommitFormationMove();

/** The current pause was started by selecting a unit. */
extern uint8_t gSelectionPause;
/** Pauses the game for the local team when it is not paused, no network game runs and the
 *  preference pause_on_select is on. */
void BeginSelectionPause();
/** Resumes the game when the pause is a selection pause. */
void EndSelectionPause();
