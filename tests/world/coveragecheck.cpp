/*
 * Supplies the fixture helpers and the checker that the coverage tests rely on. The fixture fixes
 * the settings that affect sight, and its helpers pair each placement or move with the coverage
 * call that belongs to it. The checker copies every present team's counts, rebuilds them from the
 * units, copies them again and compares cell by cell. Maps and layers are stored in different
 * orders, so the comparison is told which one it is reading.
 */
#include "tests/world/coveragecheck.h"

#include <sstream>

#include "core/settings.h"
#include "core/settingstable.h"
#include "world/gamestate.h"
#include "world/coverage.h"
#include "world/teamlayers.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitmovement.h"
#include "world/unitvalues.h"

// setInt hands back the earlier value, which is kept for TearDown. The alien layers are reset so
// that no count from an earlier test remains.
void SightKit::SetUp() {
    WorldKit::SetUp();
    fLineOfSight = gSettings.setInt(kSettingLineOfSight, 1);
    fEnemyHalt = gSettings.setInt(kSettingEnemyHalt, 0);
    gAllSquaresVisible = 0;
    AllocateTeamMaps();
    for (TeamCoverageLayers& layers : gTeamLayers) layers.reset();
}

void SightKit::TearDown() {
    gSettings.setInt(kSettingLineOfSight, fLineOfSight);
    gSettings.setInt(kSettingEnemyHalt, fEnemyHalt);
    gAllSquaresVisible = 0;
    gCornerHeights.clear();
    WorldKit::TearDown();
}

// Writes (width + 1) * (height + 1) corners row by row, so the map must be made first. Columns
// past the end of the list get height 0.
void SightKit::setCornerColumns(const std::vector<int16_t>& heights) {
    gCornerHeights.clear();
    for (int y = 0; y <= gMapHeight; ++y) {
        for (int x = 0; x <= gMapWidth; ++x) gCornerHeights.push_back(x < int(heights.size()) ? heights[size_t(x)] : 0);
    }
}

// Returns null without touching the maps if the unit could not be placed.
UNITINFO* SightKit::placeCovering(int32_t type, uint8_t team, int16_t x, int16_t y) {
    UNITINFO* unit = place(type, team, x, y);
    if (unit) UpdateUnitMaps(unit, true);
    return unit;
}

// The unit is put on its new square first, since the coverage call takes only the unit and must
// find the new position there.
void SightKit::moveTo(UNITINFO* unit, int16_t x, int16_t y) {
    PlaceUnitAtPixel(unit, int16_t(x * kPixelsPerSquare + kPixelsPerSquare / 2),
                     int16_t(y * kPixelsPerSquare + kPixelsPerSquare / 2));
    CoverageUnitMoved(unit);
}

// Coverage already on the maps does not follow this change; take it off before and add it again
// after.
void SightKit::setScan(UNITINFO* unit, int16_t scan) { unit->base_values.as<UnitValues>()->scan = scan; }

int SightKit::sightAt(int team, int x, int y) { return gTeams[team].sight_counts[size_t(y * gMapWidth + x)]; }
int SightKit::radarAt(int team, int x, int y) { return gTeams[team].radar_counts[size_t(y * gMapWidth + x)]; }

namespace {

// The four maps are held row by row, the three layers column by column. Teams of kind kTeamNone
// keep empty vectors, which compare as equal.
struct Snapshot {
    std::vector<uint8_t> maps[kPlayerTeamCount][4];
    std::vector<uint8_t> layers[kPlayerTeamCount][3];
};

const char* const kMapNames[4] = {"radar", "sight", "sonar", "agent"};
const char* const kLayerNames[3] = {"spawn", "psi-spawn", "command"};

// Walks down each column in turn, so on a grid 16 high, cell (2,5) lands at index 2 * 16 + 5 = 37.
std::vector<uint8_t> flatten(const MapByteGrid& grid) {
    std::vector<uint8_t> cells;
    for (int x = 0; x < grid.width(); ++x) {
        for (int y = 0; y < grid.height(); ++y) cells.push_back(grid[x][y]);
    }
    return cells;
}

Snapshot take() {
    Snapshot snap;
    // The count vectors can be longer than the current map, so only the cells in use are copied.
    const size_t used = size_t(gMapWidth) * size_t(gMapHeight);
    for (int t = 0; t < kPlayerTeamCount; ++t) {
        if (gTeams[t].kind == kTeamNone) continue;
        const std::vector<uint8_t>* maps[4] = {&gTeams[t].radar_counts, &gTeams[t].sight_counts,
                                               &gTeams[t].sonar_counts, &gTeams[t].agent_counts};
        for (int m = 0; m < 4; ++m) snap.maps[t][m].assign(maps[m]->begin(), maps[m]->begin() + long(std::min(used, maps[m]->size())));
        snap.layers[t][0] = flatten(gTeamLayers[t].spawn);
        snap.layers[t][1] = flatten(gTeamLayers[t].psiSpawn);
        snap.layers[t][2] = flatten(gTeamLayers[t].command);
    }
    return snap;
}

// Turns an index back into a square: in row order on a map 24 wide, 92 gives x = 92 % 24 = 20 and
// y = 92 / 24 = 3. Differences beyond the budget are still counted but not listed, which keeps the
// message short.
int compare(const std::vector<uint8_t>& kept, const std::vector<uint8_t>& rebuilt, bool rowOrder, int team,
            const char* name, std::ostringstream& faults, int budget) {
    int differences = 0;
    for (size_t i = 0; i < kept.size() && i < rebuilt.size(); ++i) {
        if (kept[i] == rebuilt[i]) continue;
        if (differences++ < budget) {
            const int x = rowOrder ? int(i % size_t(gMapWidth)) : int(i / size_t(gMapHeight));
            const int y = rowOrder ? int(i / size_t(gMapWidth)) : int(i % size_t(gMapHeight));
            faults << "team " << team << " " << name << " (" << x << "," << y << ") kept " << int(kept[i])
                   << " rebuilt " << int(rebuilt[i]) << "; ";
        }
    }
    if (kept.size() != rebuilt.size()) faults << "team " << team << " " << name << " changed size; ";
    return differences;
}

}  // namespace

testing::AssertionResult CoverageMatchesRebuild() {
    // Must be taken before the rebuild, which overwrites the counts being checked.
    const Snapshot kept = take();
    RebuildTeamMaps(false, false);
    const Snapshot rebuilt = take();
    std::ostringstream faults;
    int differences = 0;
    for (int t = 0; t < kPlayerTeamCount; ++t) {
        for (int m = 0; m < 4; ++m) differences += compare(kept.maps[t][m], rebuilt.maps[t][m], true, t, kMapNames[m], faults, 8);
        for (int l = 0; l < 3; ++l) differences += compare(kept.layers[t][l], rebuilt.layers[t][l], false, t, kLayerNames[l], faults, 8);
    }
    if (differences == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << differences << " squares differ: " << faults.str();
}
