// Fog of war and range overlay cells: the per-square tint records, the range grid, the
// border shapes and the 0/1 masks that blend a square's border into its neighbour.
#include "session/mapview/overlaycells.h"

#include <algorithm>
#include <array>

#include "core/colortables.h"
#include "core/smartobject.h"
#include "world/coverage.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

// Works out how each map square is tinted and how that tint blends into its neighbours.
// UpdateOverlayCell picks a square's fill from the Fog switch, the local team's sight and the
// range grid that RebuildRangeGrid fills. ComputeCellBorders then compares finished fills with
// those of the surrounding squares and picks a shape and an edge table. The shape numbers index
// the mask sheets that buildMaskSheet draws for the two tile sizes. A full refresh runs in the
// order grid, fills, borders, redraw, since each step reads the result of the one before.
std::vector<OverlayCell> gOverlayCells;
std::vector<uint8_t> gSquareMarks;
uint8_t gShowOverlay = 0;
MapByteGrid gAttackGrid;

namespace {

int32_t gRangeMode = 0;

/** Neighbour bits of the border masks. */
enum NeighbourBit : int {
    // The bits number the 3 x 3 block of squares row by row, so a mask reads as a small picture:
    // 273 = 1 + 16 + 256 is the square itself with its top-left and bottom-right neighbours.
    kTopLeft = 1,
    kTop = 2,
    kTopRight = 4,
    kLeft = 8,
    kSelf = 16,
    kRight = 32,
    kBottomLeft = 64,
    kBottom = 128,
    kBottomRight = 256,
};

/** Where a shape takes its edge from. */
enum EdgeFrom : int { kFromOwn, kFromLeft, kFromRight, kFromAbove, kFromBelow };

// When a square's mask equals `mask`, it gets `shape` and takes its edge table from the neighbour
// `from`. In both tables `from` names a side whose bit is clear in the mask, so the edge comes
// from a square of the other kind: mask 24 has only the left bit beside its own, and its edge
// comes from the right.
struct ShapeChoice {
    int mask;
    int shape;
    EdgeFrom from;
};

/** A plain square's masks that give a shape at once (diagonal corners of its kind only). */
constexpr ShapeChoice kPlainCorners[] = {
    {17, 11, kFromLeft}, {20, 10, kFromRight}, {80, 12, kFromLeft},
    {84, 14, kFromRight}, {272, 13, kFromRight}, {273, 15, kFromRight},
};
/** The masks of the general table. */
constexpr ShapeChoice kGeneralMasks[] = {
    {16, 1, kFromRight},  {17, 1, kFromRight},  {20, 1, kFromRight},  {80, 1, kFromRight},  {272, 1, kFromRight},
    {18, 8, kFromBelow},  {19, 8, kFromBelow},  {21, 8, kFromBelow},  {22, 8, kFromBelow},  {23, 8, kFromBelow},
    {24, 6, kFromRight},  {25, 6, kFromRight},  {81, 6, kFromRight},  {88, 6, kFromRight},  {89, 6, kFromRight},
    {48, 7, kFromLeft},   {52, 7, kFromLeft},   {276, 7, kFromLeft},  {304, 7, kFromLeft},  {308, 7, kFromLeft},
    {144, 9, kFromAbove}, {208, 9, kFromAbove}, {336, 9, kFromAbove}, {400, 9, kFromAbove}, {464, 9, kFromAbove},
};

// Splits the six fills into two kinds, in sight or not, whether red or not. Borders arise only
// between the kinds, so a seen-before square next to a never-seen one gets no blend.
bool isPlain(const OverlayCell& cell) { return cell.fill == ShadeNeutral() || cell.fill == ShadeRangeInSight(); }

bool squareSeenByLocalTeam(int x, int y) {
    const TeamRecord& team = gTeams[gLocalTeam % kTeamSlotCount];
    const size_t index = size_t(y) * gMapWidth + x;
    return index < team.sight_counts.size() && team.sight_counts[index] != 0;
}

bool squareEverSeenByLocalTeam(int x, int y) {
    if (!gSquareTeamBits.contains(x, y)) return false;
    return (gSquareTeamBits[x][y] & (1u << (gLocalTeam % kTeamSlotCount))) != 0;
}

bool squareInRange(int x, int y) { return gRangeMode != 0 && gAttackGrid.contains(x, y) && gAttackGrid[x][y] != 0; }

void clearRangeGrid() {
    for (int x = 0; x < gAttackGrid.width(); ++x)
        for (int y = 0; y < gAttackGrid.height(); ++y) gAttackGrid[x][y] = 0;
}

void applyIfShown(UNITINFO* unit) {
    if (unit && ShowsInMapOverlay(unit)) UpdateUnitAttackMap(unit, true);
}

void applyLocalTeamList(const SmartList& list) {
    const SmartObject* placing = gPlacementUnit.get();
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (!unit || unit == placing || unit->team != gLocalTeam) continue;
        applyIfShown(unit);
    }
}

/** Recomputes every cell, every border, and redraws the view. */
void refreshWholeMap() {
    UpdateAllOverlayCells();
    ComputeCellBorders(0, 0, gMapWidth, gMapHeight);
    RedrawMapView();
}

// The border masks. Each shape lists the sides of the square that blend into the edge
// table (solid at the side, dithered further in) and the corners that stay clear.
enum Side : int { kSideTop = 1, kSideRight = 2, kSideBottom = 4, kSideLeft = 8, kAllSides = 15 };
enum Corner : int { kCornerTopLeft = 1, kCornerTopRight = 2, kCornerBottomLeft = 4, kCornerBottomRight = 8 };
struct MaskShape {
    int sides;
    int clearCorners;
    bool inner;  ///< the formation mark: an inner frame instead of sides
};
// Indexed by shape number. The numbers in kPlainCorners and kGeneralMasks, and those set directly
// in ComputeCellBorders, depend on this order.
constexpr MaskShape kMaskShapes[kOverlayShapeCount] = {
    {0, 0, false},                                     // 0: no border
    {kAllSides, 0, false},                             // 1: alone among the other kind
    {kSideTop | kSideLeft, 0, false},                  // 2
    {kSideTop | kSideRight, 0, false},                 // 3
    {kSideLeft | kSideBottom, 0, false},               // 4
    {kSideRight | kSideBottom, 0, false},              // 5
    {kSideTop | kSideRight | kSideBottom, 0, false},   // 6: open to the left
    {kSideTop | kSideLeft | kSideBottom, 0, false},    // 7: open to the right
    {kSideLeft | kSideBottom | kSideRight, 0, false},  // 8: open to the top
    {kSideLeft | kSideTop | kSideRight, 0, false},     // 9: open to the bottom
    {kAllSides, kCornerTopRight, false},               // 10
    {kAllSides, kCornerTopLeft, false},                // 11
    {kAllSides, kCornerBottomLeft, false},             // 12
    {kAllSides, kCornerBottomRight, false},            // 13
    {kAllSides, kCornerTopRight | kCornerBottomLeft, false},  // 14
    {kAllSides, kCornerTopLeft | kCornerBottomRight, false},  // 15
    {0, 0, true},                                      // 16: formation mark
};

std::vector<uint8_t> buildMaskSheet(int size) {
    std::vector<uint8_t> sheet(size_t(kOverlayShapeCount) * size * size, 0);
    // At size 32 the first 4 rows are solid and rows 4 to 7 dithered; at size 16 the first 2 are
    // solid and rows 2 and 3 dithered.
    const int solid = size / 8;   // rows fully in the neighbour's table
    const int blend = size / 4;   // rows dithered between the two
    for (int s = 1; s < kOverlayShapeCount; ++s) {
        const MaskShape& shape = kMaskShapes[s];
        uint8_t* mask = sheet.data() + size_t(s) * size * size;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                bool set = false;
                if (shape.inner) {
                    // The frame is two pixels thick; at size 32 the box runs from 8 to 23 in both
                    // directions.
                    const int lo = blend, hi = size - 1 - blend;
                    const bool inBox = x >= lo && x <= hi && y >= lo && y <= hi;
                    set = inBox && (x == lo || x == hi || y == lo || y == hi || x == lo + 1 || x == hi - 1 ||
                                    y == lo + 1 || y == hi - 1);
                } else {
                    int distance = size;  // to the nearest blending side
                    if (shape.sides & kSideTop) distance = std::min(distance, y);
                    if (shape.sides & kSideBottom) distance = std::min(distance, size - 1 - y);
                    if (shape.sides & kSideLeft) distance = std::min(distance, x);
                    if (shape.sides & kSideRight) distance = std::min(distance, size - 1 - x);
                    // The dither sets the pixels whose x + y is even. In shape 9 at size 32, pixel
                    // (11, 5) is 5 from the top, inside the dithered band, and is set because 16
                    // is even; (10, 5) stays clear.
                    set = distance < solid || (distance < blend && ((x + y) & 1) == 0);
                    const bool left = x < blend, top = y < blend;
                    const bool right = x >= size - blend, bottom = y >= size - blend;
                    if (((shape.clearCorners & kCornerTopLeft) && left && top) ||
                        ((shape.clearCorners & kCornerTopRight) && right && top) ||
                        ((shape.clearCorners & kCornerBottomLeft) && left && bottom) ||
                        ((shape.clearCorners & kCornerBottomRight) && right && bottom))
                        set = false;
                }
                mask[size_t(y) * size + x] = set ? 1 : 0;
            }
        }
    }
    return sheet;
}

}  // namespace

// isPlain and ComputeCellBorders compare fills by address, so the six tables must be distinct and
// keep their addresses as long as cells point at them.
const uint16_t* ShadeNeutral() { return gMapColorsFull; }
const uint16_t* ShadeSeenBefore() { return gMapColors65; }
const uint16_t* ShadeNeverSeen() { return gMapColors45; }
const uint16_t* ShadeRangeInSight() { return gMapRedFull; }
const uint16_t* ShadeRangeSeenBefore() { return gMapRed65; }
const uint16_t* ShadeRangeNeverSeen() { return gMapRed45; }

OverlayCell* GetOverlayCell(int x, int y) {
    if (!IsOnMap(x, y)) return nullptr;
    const size_t index = size_t(y) * gMapWidth + x;
    return index < gOverlayCells.size() ? &gOverlayCells[index] : nullptr;
}

const uint8_t* OverlayMaskSheet(int tileSize) {
    // Both sheets are built on the first call and kept until the program ends, so the returned
    // pointer stays valid. It points at mask 0; shape s starts s * size * size bytes in, which for
    // shape 3 at size 32 is 3072. Any size but 16 gets the large sheet.
    static const std::vector<uint8_t> large = buildMaskSheet(32);
    static const std::vector<uint8_t> small = buildMaskSheet(16);
    return tileSize == 16 ? small.data() : large.data();
}

void AllocateOverlayCells() {
    const size_t squares = size_t(std::max<int>(gMapWidth, 0)) * std::max<int>(gMapHeight, 0);
    gOverlayCells.assign(squares, OverlayCell{ShadeNeutral(), ShadeNeverSeen(), 0});
    gSquareMarks.assign(squares, 0);
    gAttackGrid.allocate(gMapWidth, gMapHeight);
    gRangeMode = 0;
}

void FreeOverlayCells() {
    gOverlayCells.clear();
    gOverlayCells.shrink_to_fit();
    gSquareMarks.clear();
    gSquareMarks.shrink_to_fit();
    gAttackGrid.release();
    gRangeMode = 0;
}

int GetMapOverlayMode() { return gRangeMode; }

// Decides whether a unit adds to the range grid: it must be selectable and no ground cover, belong
// to a team in play, have hits left, be on the map, neither disabled nor frozen, and have a range
// other than 0. The team number is tested before it indexes gTeams.
bool ShowsInMapOverlay(const UNITINFO* unit) {
    if (!unit || !(unit->flags & kSelectable) || (unit->flags & kGroundCover)) return false;
    if (unit->team >= kAlienTeam || gTeams[unit->team].kind == kTeamNone) return false;
    if (unit->hits == 0 || (unit->status & (kStatusOffMap | kStatusDisabled | kStatusFrozen))) return false;
    const auto* values = unit->base_values.as<UnitValues>();
    return values && values->range != 0;
}

bool IsInSelection(const UNITINFO* unit) {
    const auto* selected = gSelectedUnit.as<UNITINFO>();
    // With nothing selected, every unit counts as selected. The group is tested for null below, or
    // all ungrouped units would match an ungrouped selection.
    if (!selected) return true;
    return unit == selected || (unit && selected->group && unit->group == selected->group);
}

void RebuildRangeGrid() {
    clearRangeGrid();
    if (gAttackGrid.empty()) return;
    auto* selected = gSelectedUnit.as<UNITINFO>();
    if (selected) {
        // A selection replaces the team-wide display: only this unit and its group are applied,
        // and the lists further down are not reached.
        applyIfShown(selected);
        if (!selected->group) return;
        for (ListNode* node = selected->group->head(); node; node = node->nextNode()) {
            auto* member = node->item.as<UNITINFO>();
            if (member != selected) applyIfShown(member);
        }
        return;
    }
    applyLocalTeamList(gMobileUnits);
    applyLocalTeamList(gAirEffectUnits);
    applyLocalTeamList(gBuildingUnits);
}

// Sets only the fill. Shape and edge keep their old values until ComputeCellBorders runs over the
// square, so a caller has to follow up with that.
void UpdateOverlayCell(int x, int y) {
    OverlayCell* cell = GetOverlayCell(x, y);
    if (!cell) return;
    const bool inRange = squareInRange(x, y);
    if (!gShowOverlay) {
        cell->fill = ShadeNeutral();
    } else if (squareSeenByLocalTeam(x, y)) {
        cell->fill = inRange ? ShadeRangeInSight() : ShadeNeutral();
    } else if (squareEverSeenByLocalTeam(x, y)) {
        cell->fill = inRange ? ShadeRangeSeenBefore() : ShadeSeenBefore();
    } else {
        cell->fill = inRange ? ShadeRangeNeverSeen() : ShadeNeverSeen();
    }
}

void UpdateAllOverlayCells() {
    for (int y = 0; y < gMapHeight; ++y)
        for (int x = 0; x < gMapWidth; ++x) UpdateOverlayCell(x, y);
}

// Reads the fills of the area and of one ring of squares around it, so those must be current. A
// changed fill can also change the borders of all eight neighbours: for square (5, 5) the area to
// recompute is (4, 4, 7, 7).
void ComputeCellBorders(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min<int>(x1, gMapWidth);
    y1 = std::min<int>(y1, gMapHeight);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            OverlayCell* cell = GetOverlayCell(x, y);
            if (!cell) continue;
            const bool plain = isPlain(*cell);
            cell->shape = -1;
            // A neighbour off the map counts as the square's own kind.
            const auto neighbourPlain = [&](int dx, int dy) {
                const OverlayCell* n = GetOverlayCell(x + dx, y + dy);
                return n ? isPlain(*n) : plain;
            };
            const auto fillOf = [&](EdgeFrom from) {
                const OverlayCell* n = nullptr;
                switch (from) {
                case kFromLeft: n = GetOverlayCell(x - 1, y); break;
                case kFromRight: n = GetOverlayCell(x + 1, y); break;
                case kFromAbove: n = GetOverlayCell(x, y - 1); break;
                case kFromBelow: n = GetOverlayCell(x, y + 1); break;
                case kFromOwn: break;
                }
                return n ? n->fill : cell->fill;
            };
            int mask = kSelf;
            // A set bit means that the neighbour is of the square's own kind. A plain square looks
            // at all eight neighbours, because its shapes can leave single corners clear; the
            // other kind looks only at the four sides.
            if (plain) {
                if (neighbourPlain(-1, -1)) mask |= kTopLeft;
                if (neighbourPlain(0, -1)) mask |= kTop;
                if (neighbourPlain(1, -1)) mask |= kTopRight;
                if (neighbourPlain(-1, 0)) mask |= kLeft;
                if (neighbourPlain(1, 0)) mask |= kRight;
                if (neighbourPlain(-1, 1)) mask |= kBottomLeft;
                if (neighbourPlain(0, 1)) mask |= kBottom;
                if (neighbourPlain(1, 1)) mask |= kBottomRight;
                // These masks have diagonal neighbours only. A plain square whose one plain
                // neighbour is at the top left has 16 + 1 = 17 and gets shape 11, which leaves
                // that corner clear.
                for (const ShapeChoice& c : kPlainCorners) {
                    if (c.mask != mask) continue;
                    cell->shape = c.shape;
                    cell->edge = fillOf(c.from);
                }
            } else {
                if (!neighbourPlain(1, 0)) mask |= kRight;
                if (!neighbourPlain(-1, 0)) mask |= kLeft;
                if (!neighbourPlain(0, -1)) mask |= kTop;
                if (!neighbourPlain(0, 1)) mask |= kBottom;
            }
            if (cell->shape < 0) {
                for (const ShapeChoice& c : kGeneralMasks) {
                    if (c.mask != mask) continue;
                    cell->shape = c.shape;
                    cell->edge = fillOf(c.from);
                    break;
                }
            }
            if (cell->shape < 0) {
                // Shapes 2 to 5 each need two adjoining sides, and the corner between them,
                // without a bit. A square that is not plain, with its own kind to the right and
                // below, has 16 + 32 + 128 = 176; the first test then gives shape 2, which blends
                // at the top and left.
                if (!(mask & (kTopLeft | kTop | kLeft))) {
                    cell->shape = 2, cell->edge = fillOf(kFromLeft);
                } else if (!(mask & (kTop | kTopRight | kRight))) {
                    cell->shape = 3, cell->edge = fillOf(kFromRight);
                } else if (!(mask & (kLeft | kBottomLeft | kBottom))) {
                    cell->shape = 4, cell->edge = fillOf(kFromLeft);
                } else if (mask & (kRight | kBottom | kBottomRight)) {
                    // Reached, for example, with the own kind on the left and right only (16 + 8 +
                    // 32 = 56), or on all sides: no border.
                    cell->shape = 0, cell->edge = cell->fill;
                } else {
                    cell->shape = 5, cell->edge = fillOf(kFromRight);
                }
            }
            const size_t index = size_t(y) * gMapWidth + x;
            if (index < gSquareMarks.size() && gSquareMarks[index]) {
                cell->shape = 16;
                // A frame in the same table as the fill would not show, so another one is taken:
                // never seen on a neutral square, neutral on the others.
                if (cell->edge == cell->fill)
                    cell->edge = cell->edge == ShadeNeutral() ? ShadeNeverSeen() : ShadeNeutral();
            }
        }
    }
}

void ApplyFogSetting() {
    // With Fog off all fills are neutral, so the border pass below finds no difference and leaves
    // shape 0, except on squares with a mark, which still get their frame.
    if (!gShowOverlay) {
        clearRangeGrid();
        for (OverlayCell& cell : gOverlayCells) {
            cell.fill = ShadeNeutral();
            cell.shape = 0;
        }
    } else {
        if (gShowRangeCircles) {
            gRangeMode = 1;
            RebuildRangeGrid();
        }
        UpdateAllOverlayCells();
    }
    ComputeCellBorders(0, 0, gMapWidth, gMapHeight);
    RedrawMapView();
}

void SetRangeOverlay(bool on) {
    if (!gShowOverlay) return;
    // Set before the refresh because squareInRange reads it; when it is 0 the recomputed fills
    // lose their red.
    gRangeMode = on ? 1 : 0;
    if (on) RebuildRangeGrid();
    else clearRangeGrid();
    refreshWholeMap();
}

void RefreshMapOverlay() {
    // With the range overlay off no fill depends on the range grid, so there is nothing to
    // rebuild.
    if (gRangeMode == 0) return;
    RebuildRangeGrid();
    refreshWholeMap();
}
