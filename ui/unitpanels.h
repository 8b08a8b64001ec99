/** @file unitpanels.h A unit's or a unit type's values as rows of a label, a number and a bar
 *  of small icons: the values panel of the factory, purchase and cargo menus, the selected
 *  unit's panel in the control panel (with small arrow buttons beside each row) and the
 *  modal Unit Status Screen; also the selected-unit panel kept in step with the selection
 *  and the mining and power panel with its two voice alarms. Main thread. */
#pragma once
#include <cstdint>

#include "VRK/pixel.h"
#include "ui/drawtarget.h"

class UNITINFO;
class UnitValues;

/** The five values every row drawing reads; the two panels preset them. */
struct StatPanelLayout {
    int32_t rowHeight = 19;
    int32_t barX = 76;         ///< where the icon bar starts (the label's end)
    int32_t numberWidth = 24;
    int32_t textX = 24;        ///< where the right-aligned number ends
    int32_t barGap = 5;        ///< space before the upgrade part of a bar
};
extern StatPanelLayout gStatPanelLayout;

/** Icons of the two panels. */
constexpr int32_t kStatusArrowFirstCode = 2000;
constexpr int kStatusArrowSlots = 22;

/** A type's values for the team (current: the given ones) into a panel width pixels wide;
 *  the type-panel layout, lines under the rows, no arrows. */
void DrawUnitTypeStats(Pixel* pixels, int32_t pitch, int32_t width, int32_t unitType, int team,
                       const UnitValues* current);
/** The same at (x, y) of the target, width pixels wide: only what lies on the target's
 *  surface is drawn (rows past its bottom are left out, the width is cut at its right). */
void DrawUnitTypeStatsAt(const DrawTarget& target, int32_t x, int32_t y, int32_t width, int32_t unitType, int team,
                         const UnitValues* current);
/** The selected unit's rows in control-panel window 9, with arrows; only clears without a
 *  unit. */
void DrawSelectedUnitStatus(UNITINFO* unit);
/** The rows top to bottom: label, number and icon bar each, and the arrows when asked. */
void DrawUnitStats(Pixel* pixels, int32_t pitch, int32_t width, int32_t unitType, const UnitValues* current,
                   const UnitValues* base, int16_t armor, int16_t attack, int16_t shields, int16_t hits, int16_t speed,
                   bool arrows, bool typePanel);
/** One row's label and number (not shown when 0), and its line when asked. */
void DrawStatLabel(Pixel* pixels, int32_t pitch, const char* label, int32_t width, int32_t number, bool line);
/** One bar of icons from bar x: base full icons (the ones past shown empty), then after a
 *  separator the upgrade part; the x after the bar. */
int32_t DrawIconBar(Pixel* pixels, int32_t pitch, int32_t width, int32_t fullIcon, int32_t extraIcon,
                    int32_t emptyIcon, int32_t base, int32_t current, int32_t shown);
/** A paletted picture into 16-bit pixels, its colour key skipped. */
void DrawKeyedImage(Pixel* pixels, int32_t pitch, int32_t picture);
/** The arrow pair of a row (slots a and b, codes 2000 + a and 2000 + b); nothing when slot
 *  a is taken. */
void AddStatusArrows(int a, int b);
/** Every arrow deleted, the panel picture back under them; the strip refreshed when asked. */
void RemoveStatusArrows(bool refresh);
/** Rows that have arrows now. */
int StatusArrowRows();

/** Keeps the selected-unit panel in step with the selection (an open rename field of the
 *  unit window closes unrenamed): 0 unless the control panel is up. */
uint8_t SetSelectedUnit(UNITINFO* unit);
/** The modal "Unit Status Screen" of the unit: 0 when its picture is missing. */
uint8_t ShowUnitStatusScreen(UNITINFO* unit);
/** What the mining and power panel shows for a team. */
struct MiningPanelState {
    bool valid = false;       ///< the team has a Complex
    int32_t stock = 0;        ///< whole units, at most 9999
    int32_t capacity = 0;     ///< at most 9999
    int32_t net = 0;          ///< material per turn after building and power, -999 to 999
    bool lowStock = false;
    int32_t consumption = 0;  ///< power used and supplied
    int32_t supply = 0;
    bool overdrawn = false;
    const char* alert = nullptr;  ///< the alert line, or null
};
MiningPanelState ReadMiningPanel(int team);
/** The viewing team's mining and power panel, and its voice alarms. */
void DrawMiningPanel();
/** Both alarms armed (a new game). */
void ResetMiningAlarms();
