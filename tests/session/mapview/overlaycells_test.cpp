// Fog-of-war cells: the border shapes of 3 x 3 neighbourhoods, the shading of a square by
// what the local team knows, and the Range option while Fog is off.
#include <gtest/gtest.h>

#include <string>

#include "core/colortables.h"
#include "session/mapview/overlaycells.h"
#include "ui/dirtyrects.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"

namespace {

// Checks the fog-of-war cells, where a square has a shade table for its fill and a border shape
// with a second table for its edge. Tests either write fills and marks by hand and compute the
// borders, or set the team's sight data and let the update derive the fills. The last test reads
// the masks that belong to the shapes. The options, sight counts and cells are globals shared
// between tests, so the fixture resets them.
class OverlayCells : public testing::Test {
protected:
    void SetUp() override {
        gShowOverlay = 0;
        gShowRangeCircles = 0;
        gMapRedrawDue = 0;
    }
    void TearDown() override {
        FreeOverlayCells();
        gShowOverlay = 0;
        gShowRangeCircles = 0;
        gMapRedrawDue = 0;
        for (TeamRecord& team : gTeams) team.sight_counts.clear();
    }

    /** A map from rows of cell kinds: 'P' in sight (plain), 'S' seen before, 'N' never seen,
     *  'M' in sight with a formation mark. */
    static void makeCells(const std::vector<std::string>& rows) {
        // The first row sets the width, so there must be one and the others must be as long. The
        // map is sized before the cells are allocated for it.
        SetMapSize(int16_t(rows[0].size()), int16_t(rows.size()));
        AllocateOverlayCells();
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x) {
                OverlayCell* cell = GetOverlayCell(int(x), int(y));
                const char kind = rows[y][x];
                cell->fill = kind == 'S' ? ShadeSeenBefore() : kind == 'N' ? ShadeNeverSeen() : ShadeNeutral();
                if (kind == 'M') gSquareMarks[y * rows[y].size() + x] = 1;
            }
        // A border depends on the neighbours' fills, so it is computed after the whole map has
        // been filled in.
        ComputeCellBorders(0, 0, gMapWidth, gMapHeight);
    }
};

TEST_F(OverlayCells, BordersFollowTheNeighbourhood) {
    const struct {
        const char* what;
        std::vector<std::string> rows;
        int x, y;
        int shape;
        const uint16_t* (*edge)();
    } cases[] = {
        {"all in sight", {"PPP", "PPP", "PPP"}, 1, 1, 0, ShadeNeutral},
        {"all shaded", {"SSS", "SSS", "SSS"}, 1, 1, 0, ShadeSeenBefore},
        {"a lone seen-before square", {"PPP", "PSP", "PPP"}, 1, 1, 1, ShadeNeutral},
        {"a corner in sight: outside counts as in sight", {"PP", "PP"}, 0, 0, 0, ShadeNeutral},
        {"a shaded corner: outside counts as shaded", {"SS", "SS"}, 1, 1, 0, ShadeSeenBefore},
        {"only the top-left in sight", {"PSS", "SPS", "SSS"}, 1, 1, 11, ShadeSeenBefore},
        {"only the top-right in sight", {"SSP", "SPN", "SSS"}, 1, 1, 10, ShadeNeverSeen},
        {"only the bottom-left in sight", {"SSS", "NPS", "PSS"}, 1, 1, 12, ShadeNeverSeen},
        {"top-right and bottom-left", {"SSP", "SPN", "PSS"}, 1, 1, 14, ShadeNeverSeen},
        {"only the bottom-right in sight", {"SSS", "SPN", "SSP"}, 1, 1, 13, ShadeNeverSeen},
        {"top-left and bottom-right", {"PSS", "SPN", "SSP"}, 1, 1, 15, ShadeNeverSeen},
        {"shaded, only the top shaded too", {"PSP", "PSP", "PPP"}, 1, 1, 8, ShadeNeutral},
        {"shaded, in sight to the left and above", {"PPS", "PSS", "SSS"}, 1, 1, 2, ShadeNeutral},
        {"a mark: its own edge gives way", {"PPP", "PMP", "PPP"}, 1, 1, 16, ShadeNeverSeen},
    };
    for (const auto& c : cases) {
        makeCells(c.rows);
        const OverlayCell* cell = GetOverlayCell(c.x, c.y);
        EXPECT_EQ(cell->shape, c.shape) << c.what;
        // Compares the table's address, not its contents. In the rows with one never-seen square
        // beside a centre in sight, the never-seen table becomes the edge although seen-before
        // neighbours outnumber it.
        EXPECT_EQ(cell->edge, c.edge()) << c.what;
    }
}

TEST_F(OverlayCells, FogShadesBySightAndRange) {
    SetMapSize(3, 1);
    AllocateOverlayCells();
    gTeams[gLocalTeam].sight_counts = {1, 0, 0};
    // The first index is x and the bits are teams: square (1, 0) is remembered by the local team
    // although its sight count is 0.
    gSquareTeamBits[1][0] = uint8_t(1u << gLocalTeam);
    gShowOverlay = 1;
    UpdateAllOverlayCells();
    EXPECT_EQ(GetOverlayCell(0, 0)->fill, ShadeNeutral());
    EXPECT_EQ(GetOverlayCell(1, 0)->fill, ShadeSeenBefore());
    EXPECT_EQ(GetOverlayCell(2, 0)->fill, ShadeNeverSeen());
    // The sight data stays as it was; with fog off the fills ignore it.
    gShowOverlay = 0;
    UpdateAllOverlayCells();
    for (int x = 0; x < 3; ++x) EXPECT_EQ(GetOverlayCell(x, 0)->fill, ShadeNeutral()) << x;
}

TEST_F(OverlayCells, WithFogOffRangeChangesNothing) {
    SetMapSize(4, 4);
    AllocateOverlayCells();
    gShowOverlay = 0;
    // Switching Range on while fog is off must not even ask for a redraw.
    SetRangeOverlay(true);
    EXPECT_EQ(GetMapOverlayMode(), 0);
    EXPECT_EQ(gMapRedrawDue, 0);
    gShowOverlay = 1;
    gShowRangeCircles = 1;
    ApplyFogSetting();
    EXPECT_EQ(GetMapOverlayMode(), 1);
    EXPECT_EQ(gMapRedrawDue, 1);
}

TEST_F(OverlayCells, BorderMasksOpenTowardsTheirOwnKind) {
    for (int size : {32, 16}) {
        const uint8_t* sheet = OverlayMaskSheet(size);
        // The masks are stacked in one column, size bytes to a row: shape 6 at (0, 16) in size 32
        // is byte (6 * 32 + 16) * 32 = 6656. A 1 blends the edge and a 0 keeps the fill.
        const auto at = [&](int shape, int x, int y) { return sheet[(size_t(shape) * size + y) * size + x]; };
        for (int i = 0; i < size * size; ++i) EXPECT_EQ(sheet[i], 0) << "shape 0 is empty";
        EXPECT_EQ(at(1, 0, size / 2), 1) << size;             // alone: every side blends
        EXPECT_EQ(at(1, size / 2, size / 2), 0) << size;      // the middle keeps its fill
        EXPECT_EQ(at(6, 0, size / 2), 0) << size;             // open to the left
        EXPECT_EQ(at(6, size - 1, size / 2), 1) << size;
        EXPECT_EQ(at(8, size / 2, 0), 0) << size;             // open to the top
        EXPECT_EQ(at(8, size / 2, size - 1), 1) << size;
        // Shape 11 is what the border test expects when only the top-left neighbour is in sight.
        EXPECT_EQ(at(11, 0, 0), 0) << size;                   // the top-left corner stays clear
        EXPECT_EQ(at(11, size - 1, size - 1), 1) << size;
    }
}

}  // namespace
