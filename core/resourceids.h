/** @file resourceids.h The fixed resource ids and their names. Every resource of the game
 *  is addressed by an id from 0 to 3673 whose name is fixed here; a resource file binds
 *  its entries to the ids by name (resources.h). The name table is plain data
 *  (resourcenames.cpp, generated); InitResourceNames copies it into gResourceNames when the
 *  resources are opened. Main thread. */
#pragma once
#include <cstdint>

/** Number of resource ids; valid ids are 0 to kResourceIdCount - 1. */
constexpr int kResourceIdCount = 3674;
/** Longest resource name. */
constexpr int kResourceNameMax = 27;
/** The id argument meaning "no resource". */
constexpr int16_t kNoResource = -1;

/** Ids that code names. Several ranges are counted from these edges. */
enum ResourceId : int16_t {
    RADAR = 0,              ///< unit type n has its sprite data at id n
    SMOKFIRE = 127,
    BOBBLE = 130,
    SNOWDEVL = 141,
    UNIT_END = 142,
    S_BOBBLE = 248,
    AM_SMOKF = 268,
    AM_BOBBL = 271,
    BULB = 1610,            ///< the waiting mark of a unit without a path
    IL_SPEED = 1722,        ///< status icons: movement left, shots left, disabled,
    IL_SHOTS = 1723,        ///< carrying a flag
    IL_DSBLD = 1724,
    ICON_CARRYING_FLAG = 1725,
    BLDMRK1 = 1623,         ///< first of the five exit-square marker frames 1623-1627
    HIDDNPTR = 1628,        ///< first of the 26 cursors 1628-1653
    ARROW_N = 1630,
    CANCEL_BUILD = 1653,
    UNIT_GO = 1665,
    UNIT_NGO = 1666,
    D_DEFALT = 1754,        ///< first animation data resource
    MEM_END = 2057,         ///< ids below it are freed by FlushResources
    V_START = 2058,
    V_END = 2663,
    FXS_STRT = 2664,
    FXS_END = 3192,
    MENU_MSC = 3193,
    LOSE_MSC = 3211,
    GLOGO = 3379,
    QLOGO = 3380,
    GLOGO_BLEND = 3384,
    GLOGO_ALPHA = 3385,
    ATTRIBS = 3625,
    CLANATRB_ENGLISH = 3626,
    CLANATRB_FRENCH = 3627,
    CLANATRB_GERMAN = 3628,
    SOUNDVOL = 3629,
    CHATHELP_ENGLISH = 3631,
    WORLD_S = 3634,         ///< world n (1-32) is WORLD_S + n
    WORLD_E = 3667,
    INTROFLC = 3673,
};

/** Unit types, and so the unit sprite ids 0 to kUnitTypeCount - 1. */
constexpr int kUnitTypeCount = 142;
/** The 28 mouse cursors: pictures 1628 to 1653 (HIDDNPTR to CANCEL_BUILD) and UNIT_GO and
 *  UNIT_NGO, by cursor number. */
constexpr int kCursorCount = 28;
constexpr int16_t kCursorPictures[kCursorCount] = {
    1628, 1629, 1630, 1631, 1632, 1633, 1634, 1635, 1636, 1637,  // 0 credits, 1 pointer, 2-9 edge scrolling
    1638, 1639, 1640, 1641, 1642,                                // 10 repair to 14 attack with the hit bar
    UNIT_GO, UNIT_NGO,                                           // 15 move, 16 nothing to order
    1643, 1644, 1651, 1645, 1646, 1647, 1648, 1649, 1650,        // 17 planned move to 25 clear rubble
    1652, CANCEL_BUILD};                                         // 26 attack impossible, 27
/** The resource id of cursor i (0-27), or -1. */
constexpr int16_t CursorResourceId(int cursor) {
    return cursor >= 0 && cursor < kCursorCount ? kCursorPictures[cursor] : int16_t(-1);
}

/** The generated name table: entry i names id i. */
extern const char* const kResourceNameTable[kResourceIdCount];
/** The name table the resource files bind against; null entries until InitResourceNames. */
extern const char* gResourceNames[kResourceIdCount];

/** Clears all entries, then stores every id's name. */
void InitResourceNames();
/** The name of an id, or null for an id out of range or before InitResourceNames. */
const char* ResourceName(int id);
