/** @file layouttable.h The fixed rectangles of the game screen's seven layouts (118 regions
 *  each), one plain table that the game binds to its screen window and that the data-set
 *  generator draws the panel pictures to. Constant data; any thread. */
#pragma once
#include <cstdint>

/** Regions per screen layout, and layouts. */
constexpr int kLayoutRegionCount = 118;
constexpr int kScreenLayoutCount = 7;

/** A region's rectangle: right and bottom included (region 0, the whole screen, is
 *  0, 0, 640, 480); all four -1 where the layout has no such region. */
struct LayoutRect {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};
constexpr int16_t kNoRegion = -1;

/** Region roles that code names (the numbers are the same in every layout). */
constexpr int kRegionWholeScreen = 0;
constexpr int kRegionEndTurn = 3;
constexpr int kRegionFirstEdgeStrip = 35;
constexpr int kRegionLastEdgeStrip = 46;
constexpr int kRegionMapView = 94;
constexpr int kRegionUncoveredView = 95;
constexpr int kRegionPopup = 96;
constexpr int kRegionUncoveredWithGroups = 97;

extern const LayoutRect kScreenLayoutTable[kScreenLayoutCount][kLayoutRegionCount];
