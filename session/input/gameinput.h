/** @file gameinput.h The game screen's input step: HandleGameInput takes at most one key or
 *  button code and one mouse event per call and turns them into commands (panel buttons,
 *  keyboard shortcuts, scrolling and zooming, drag selection, unit hotkeys, clicks on the
 *  map dispatched on the action cursor's kind). The turn loop calls it before every
 *  GameTick. Also the pointer's screen region and map square, the leaving of screen modes
 *  and the search for the selected unit. Main thread. */
#pragma once
#include <cstdint>
#include <string>

#include "core/smartobject.h"

class UNITINFO;

/** Bits of GameInputState::mouseBits. */
constexpr uint32_t kInputLeftDown = 0x1;
constexpr uint32_t kInputRightDown = 0x2;
constexpr uint32_t kInputLeftUp = 0x10;
constexpr uint32_t kInputRightUp = 0x20;
constexpr uint32_t kInputDownBits = kInputLeftDown | kInputRightDown;
constexpr uint32_t kInputUpBits = kInputLeftUp | kInputRightUp;

/** Scroll-key bits: arrow keys pressed and not yet released. */
constexpr uint16_t kScrollKeyUp = 1;
constexpr uint16_t kScrollKeyDown = 2;
constexpr uint16_t kScrollKeyLeft = 4;
constexpr uint16_t kScrollKeyRight = 8;

/** The drag state (gMapDragState): no press on the map, pressed, dragging a rectangle. */
constexpr uint8_t kDragNone = 0;
constexpr uint8_t kDragPressed = 1;
constexpr uint8_t kDragRectangle = 2;
/** Pixels the pointer must move past, in x or y, before a press becomes a drag. */
constexpr int32_t kDragThreshold = 16;

/** What the game screen keeps between input steps (reset by the game start). The drag
 *  rectangle itself is the map frame's (gMapDragState, gDragRect in mapframe.h). */
struct GameInputState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    uint32_t tick = 0;              ///< the platform tick at the start of the step
    int32_t pointerX = 0;           ///< screen position of the pointer
    int32_t pointerY = 0;
    uint32_t mouseBits = 0;         ///< kInput* bits of the step's mouse event
    int16_t squareX = -1;           ///< map square under the pointer
    int16_t squareY = -1;
    int16_t shownX = -2;            ///< square whose coordinates are on the panel
    int16_t shownY = -2;
    int32_t lastInfoRegion = -1;    ///< region whose tooltip is on the panel
    int32_t pressRegion = 0;        ///< region in which the current press began
    int32_t dragScreenX = 0;        ///< where the press began (screen, clamped into the view)
    int32_t dragScreenY = 0;
    int16_t dragSquareX = 0;        ///< and its map square
    int16_t dragSquareY = 0;
    uint16_t scrollKeys = 0;
    int16_t scrollX = 0;            ///< -1, 0 or +1
    int16_t scrollY = 0;
    bool pressCodeSounded = false;  ///< a press code without a handler has sounded
    bool placementMode = false;     ///< unit placement mode of a special build menu
    int32_t placementType = -1;
    SmartPointer placementModeUnit;
    uint32_t spyCamCycleStamp = 0;
    int32_t cursorKind = 1;         ///< the kind shown for the pointer
    SmartPointer hoveredUnit;       ///< last hovered unit (its name is on the panel)
    SmartPointer cursorTarget;      ///< the unit a repair or load cursor was chosen for
    SmartPointer actionListUnit;    ///< the unit whose actions gUnitActionMenu holds
    std::string listRowName;        ///< the menu row's name on the panel
};
extern GameInputState gGameInput;

/** Empties the input state (game start). */
void ResetGameInput();
/** Fills gUnitActionMenu with the unit's actions from its type group's rules; the number of
 *  buttons and hot keys. */
int BuildUnitActionList(UNITINFO* unit);
/** One input step (see the file comment). */
void HandleGameInput();
/** Dispatches one key or panel code as the step does (the key and button tables); true
 *  when a handler took it. */
bool DispatchGameCode(int32_t code);
/** Digit and letter keys of the selected unit: number-key groups and the action menu's hot
 *  keys; true when the key was used. */
bool HandleUnitKey(int32_t key);
/** The first region 1 to 96 of the current layout holding the pointer (left edge -1
 *  skipped); 96 (the message popup) is reported as 94; 97 when none holds it. */
int RegionAtPointer();
/** The map square under a screen point in region 94 (exact search over the projected
 *  corners) or 7 (the spy cam's flat view); false when there is none. */
bool PointerToMapSquare(int32_t x, int32_t y, int region, int16_t* squareX, int16_t* squareY);
/** Ends a drag, closes the action, build and transport menus, removes the placement unit and
 *  hides the popup (before quitting, ending the turn and full-screen menus). */
void CancelScreenModes();
/** Centres on the selected unit, or finds and selects a unit of the local team to act. */
void FindSelectedUnit();
/** The panel's info lines: the square's coordinates, its height, the tooltip or hovered
 *  unit's name. */
constexpr int kInfoLineCoordinates = 0;
constexpr int kInfoLineHeight = 1;
constexpr int kInfoLineTooltip = 2;
/** Writes a text into one of the panel's info lines. */
void ShowInfoLine(int line, const char* text);
/** Writes the square's coordinates (x + 1, y + 1) and ground height into the panel's info
 *  lines 0 and 1 (0 for a square outside the map). */
void ShowSquareInfo(int x, int y);
/** The panel's tooltip of a region ("" for regions without one). */
const char* RegionTooltip(int region);
