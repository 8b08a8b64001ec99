/** @file unitpanel.h The unit status panel: while a unit is selected, control-panel window 8
 *  holds its status line (what it does, or why it cannot) and window 9 up to four rows of
 *  value and maximum, a label and a row of small icons. The selection, the frame's deferred
 *  updates and the team turn's start call DrawUnitInfoPanel. Main thread. */
#pragma once
#include <cstdint>

#include "core/strings.h"

class UNITINFO;

/** The status line of the unit. */
SharedString UnitStatusText(const UNITINFO* unit);
/** Draws windows 8 and 9 for the unit (nothing for a unit the local player cannot see). */
void DrawUnitInfoPanel(UNITINFO* unit);
/** One row (0 to 3) of window 9: "value/maximum" coloured by how full it is, the label, and
 *  icons of unitsPerIcon each (0: none), full and empty. */
void DrawInfoPanelRow(const char* label, int row, int32_t icon, uint16_t value, uint16_t maximum,
                      int16_t unitsPerIcon);

/** How a row shows its value: the colour of "value/maximum" (red up to a quarter, yellow up
 *  to a half, else green), the icon (the hits icon turns yellow and red with it), the units
 *  an icon stands for after the icon limit (25; 20 of gold), and the icons, full and all. */
struct InfoRowLayout {
    uint16_t colour = 0;
    int32_t icon = 0;
    int32_t perIcon = 0;
    int32_t count = 0;
    int32_t filled = 0;
};
InfoRowLayout LayOutInfoRow(int32_t icon, uint16_t value, uint16_t maximum, int16_t unitsPerIcon);
/** Where icon i of count (w x h pixels) sits in a row of a window of the width: groups of
 *  five from x 75, staggered down when there are more than five, squeezed to fit. */
void PlaceInfoRowIcon(int32_t i, int32_t count, int32_t w, int32_t h, int32_t windowWidth, int32_t* x, int32_t* y);

/** Rows are this many pixels apart; the value box, the label box and the icons' start. */
constexpr int32_t kInfoRowHeight = 12;
constexpr int32_t kInfoValueWidth = 45;
constexpr int32_t kInfoLabelX = 45;
constexpr int32_t kInfoLabelWidth = 30;
constexpr int32_t kInfoIconsX = 75;
/** The panel windows the panel draws in. */
constexpr int kStatusLineWindow = 8;
constexpr int kInfoRowsWindow = 9;
/** Icons: hits (full, half, quarter), shields, the three cargo kinds, time, speed, shots,
 *  mining and stasis; every icon's empty form is the next id. */
constexpr int32_t kIconHits = 1688, kIconHitsHalf = 1690, kIconHitsQuarter = 1692, kIconShields = 1694,
                  kIconMaterial = 1696, kIconGold = 1698, kIconUnits = 1700, kIconTime = 1706, kIconSpeed = 1708,
                  kIconShots = 1710, kIconMine = 1712, kIconStasis = 1715;
