/** @file building.h Building and build lists: factories build units inside themselves and
 *  mobile builders put up buildings on the map, both working through the head entry of
 *  their build list, paying material for it tick by tick (1280 ticks a turn), waiting while
 *  material runs short and finishing with a new unit; Bulldozers clear rubble through the
 *  same steps. The UNITINFO operations are declared in unit.h; this header holds the list
 *  entry and the free helpers. Called by the order machine (buildorders.h), the turn start
 *  and the menus. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** One entry of a build list: the type and its site (x low, y high 16 bits; 0 for a
 *  factory). */
struct BuildListEntry {
    int32_t type = 0;
    int32_t site = 0;
};

/** Packs and unpacks a site square. */
class UNITINFO;
/** A build short of material waits (orders 26), the other players told. */
void SuspendBuildForMaterial(UNITINFO* unit);
/** A waiting build (orders 26) goes on: building again, its turn's material counted as
 *  consumed (the turn's share-out of the budget and the build turn). */
void ResumeWaitingBuild(UNITINFO* unit);

inline int32_t PackSquare(int16_t x, int16_t y) { return int32_t(uint16_t(x)) | (int32_t(uint16_t(y)) << 16); }
inline int16_t SquareX(int32_t square) { return int16_t(square & 0xFFFF); }
inline int16_t SquareY(int32_t square) { return int16_t((square >> 16) & 0xFFFF); }

/** Unit types of building. */
constexpr int32_t kRubbleLarge = 5;
constexpr int32_t kRubbleSmall = 6;
/** Types counted in a turn-start report. */
constexpr int kBuildCountTypes = 142;
/** Second type-flag word bit: the builder's site is occupied by its own team. */
constexpr uint32_t kSiteOccupiedFlag = 0x400;

/** Whether the type is a Constructor (36, 86), an Engineer (45, 87) or a Bulldozer (46, 89). */
bool IsConstructorType(int32_t type);
bool IsEngineerType(int32_t type);
bool IsBulldozerType(int32_t type);
/** Whether the type is a large (2 x 2) building. */
bool IsLargeType(int32_t type);
/** Removes the first build marker standing on the square from the marker list and the game. */
void RemoveMarkerAt(int16_t x, int16_t y);
/** Clears a large site of the hidden units (APCs, Infiltrators, submarines, Psi-Spawn)
 *  the builder could not see: each moves to the first passable square in rings around. */
void PushHiddenUnitsOffSite(UNITINFO* builder, int32_t buildType);
