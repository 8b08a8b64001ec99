/** @file unithelpers.h Small shared operations of the unit code: the facing of a vector in
 *  eight and sixteen directions, moving a unit to a square, finding a tree, whether a unit
 *  is submerged or needs service, whether a team sees it or a task may order it, the reduced copy of a sprite set for reduced graphics,
 *  and the binary and text forms of a build list. Called by the order handlers, the unit's
 *  saved forms and the sprite loading. Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>

class BinaryObjectReader;
class BinaryObjectWriter;
class SmartArray;
class TextObjectWriter;
class TextStructure;
class UNITINFO;

/** Eight-way facing (0 north, clockwise) of a vector; (0, 0) gives 0. */
uint8_t GetDirection(int16_t dx, int16_t dy);
/** Sixteen-way facing for missile images; 0 for the plasma balls, doubled (0-30) for the
 *  alien missile. */
uint8_t GetDirection16(int16_t dx, int16_t dy, int32_t unitType);
/** Moves the unit to the centre of the square (of its 2 x 2 block for a large building),
 *  redrawn before and after; nothing when it already stands there. */
void PlaceUnitAt(UNITINFO* unit, int16_t squareX, int16_t squareY);
/** Whether the unit's type could stand on the square, the unit and its parent_unit not
 *  counting (both are back in the square index afterwards). */
bool CanRelocateUnit(UNITINFO* unit, int16_t squareX, int16_t squareY, int flags);
/** Starts the unit's damage smoke unless it is already showing. */
void ShowDamageOnce(UNITINFO* unit);
/** The first unit on the square that is a tree and has a game id, or null. */
UNITINFO* FindTreeAt(int16_t squareX, int16_t squareY);
/** Submarines always; an APC on a square whose effective terrain is water. */
bool IsUnitSubmerged(const UNITINFO* unit);
/** Whether the team sees the unit: its visible_to entry for slots 0-5; the alien slot sees
 *  every unit but Land and Sea Mines. */
bool IsUnitVisibleToTeam(const UNITINFO* unit, int team);
/** Whether the unit can take new orders from a task: alive, on the map, numbered, not in
 *  the end-of-round phase, and idle or at rest in a move order. */
bool IsUnitReadyForOrders(const UNITINFO* unit);

/** A reduced copy of a sprite set: every factor-th row and pixel of each image (the first of
 *  each group). The copy is one new[] block of *sizeOut bytes that the caller deletes[];
 *  null when the source is malformed (offsets or runs outside its size bytes). */
uint8_t* ScaleSpriteSet(const uint8_t* set, size_t size, size_t* sizeOut, bool shadow, int factor);

/** The binary form of a build list: a 16-bit count, then 8 bytes per entry (type, then the
 *  site with x in the low and y in the high 16 bits). Reading empties the list first. */
void ReadBuildList(SmartArray& list, BinaryObjectReader& reader);
void WriteBuildList(const SmartArray& list, BinaryObjectWriter& writer);
/** The text form: one structure "unit" per entry with "type", "x" and "y". A type name that
 *  is not in the unit-type table is reported (TextScanner warning) and its entry dropped;
 *  the result is the number of such entries. */
int ReadBuildListText(SmartArray& list, TextStructure& structure);
void WriteBuildListText(const SmartArray& list, TextObjectWriter& writer);
