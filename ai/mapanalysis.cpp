// The land areas of the map and the computer team's set-up when a new game starts: the
// strategy that suits the map and the team's setting, the continent and start square, the
// clan, the starting purchases, the group size and the mine share.
#include "ai/mapanalysis.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>
#include <vector>

#include "ai/airandom.h"
#include "ai/mapgrid.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/floodfill.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/worldrandom.h"

namespace {

/** Distances of the isolation test: a straight and a diagonal step, the farthest value
 *  looked at and the farthest from which the crossing goes on. */
constexpr int kStraightStep = 4, kDiagonalStep = 6, kFarthestLook = 24, kFarthestPush = 20;
/** The margin of the isolation test's window round the continent. */
constexpr int kIsolationMargin = 6;
/** A distance not reached yet (its bit 0 set: it may be pushed). */
constexpr uint8_t kUnreached = 127;
/** Continents at least this large are the ones that count on a map of large ones. */
constexpr int16_t kLargeContinent = 80;
/** The tank horde's weight on a map of one start continent, by difficulty 2-5. */
constexpr int16_t kTankHordeWeights[] = {1, 6, 12, 24};
/** The draws of a start square before the first passing square is taken. */
constexpr int kStartSquareDraws = 1000;
/** The longest strategy setting read. */
constexpr int kStrategyTextSize = 80;

int proximityRange() { return gSettings.getInt(kSettingProximityRange); }

/** Whether a team slot has bought its cargo: its start square counts. */
bool hasChosenStart(int slot) { return gStartLocations[slot].cargo.count() > 0; }

}  // namespace

// Shore counts as water here, so two land areas joined only by shore squares stay apart. Terrain
// that is neither land, water nor shore keeps kLandGridNone and can never become part of a
// continent.
void BuildLandGrid(MapByteGrid& grid) {
    grid.allocate(gMapWidth, gMapHeight);
    for (int x = 0; x < grid.width(); ++x) {
        for (int y = 0; y < grid.height(); ++y) {
            const uint8_t terrain = GetTerrain(x, y);
            uint8_t mark = kLandGridNone;
            if (terrain == kTerrainLand) mark = kLandGridLand;
            else if (terrain == kTerrainWater || terrain == kTerrainShore) mark = kLandGridWater;
            grid[x][y] = mark;
        }
    }
}

// The fill starts at the seed and renames the connected kLandGridLand squares to this continent's
// number, so a later scan for plain land no longer finds them. The bounds are half-open: right and
// bottom lie one past the last column and row.
Continent::Continent(MapByteGrid* landGrid, uint8_t value, uint32_t seedSquare, bool clear)
    : number(value), seed(seedSquare), grid(landGrid), clearOnDestroy(clear ? 1 : 0) {
    if (!grid) return;
    const GridArea area = FillGridValue(*grid, int16_t(SquareX(seed)), int16_t(SquareY(seed)), kLandGridLand, value);
    size = area.count;
    left = area.left;
    top = area.top;
    right = area.right;
    bottom = area.bottom;
}

// Squares go back to kLandGridNone, not to kLandGridLand, so a dropped continent is not found
// again by the scan. The number is compared because the bounds of two continents can overlap. The
// grid is written here, so it must outlive the continent.
Continent::~Continent() {
    if (!clearOnDestroy || !grid || size == 0) return;
    for (int x = left; x < right; ++x) {
        for (int y = top; y < bottom; ++y) {
            if (grid->contains(x, y) && (*grid)[x][y] == number) (*grid)[x][y] = kLandGridNone;
        }
    }
}

// (x, y) is the corner with the lowest coordinates of a kStartBlockSide square block, and each
// square of that block must carry this continent's number.
bool Continent::isStartSite(bool checkOthers, int team, int x, int y) const {
    if (!grid || !grid->contains(x, y) || (*grid)[x][y] != number) return false;
    if (checkOthers) {
        const int reach = proximityRange() + kStartBlockSide;
        for (int other = 0; other < kPlayerTeamCount; ++other) {
            if (other == team || !hasChosenStart(other)) continue;
            const StartLocation& start = gStartLocations[other];
            // Both offsets must be within reach to refuse the square, so the forbidden zone is a
            // square, not a circle. With a reach of 18, the offsets (18, 3) are refused and (19,
            // 3) are allowed.
            if (std::abs(x - start.x) <= reach && std::abs(y - start.y) <= reach) return false;
        }
    }
    for (int dx = 0; dx < kStartBlockSide; ++dx) {
        for (int dy = 0; dy < kStartBlockSide; ++dy) {
            if (!grid->contains(x + dx, y + dy) || (*grid)[x + dx][y + dy] != number) return false;
        }
    }
    return true;
}

// The loops stop where the block would leave the bounds, so a continent narrower than the block
// gives false without a test. A true result therefore also proves that the ranges for the random
// start draw in analyseMap are at least 1.
bool Continent::hasStartSite(bool checkOthers, int team) const {
    for (int x = left; x < right - (kStartBlockSide - 1); ++x) {
        for (int y = top; y < bottom - (kStartBlockSide - 1); ++y) {
            if (isStartSite(checkOthers, team, x, y)) return true;
        }
    }
    return false;
}

bool Continent::isSmall() const {
    const int limit = 2 * proximityRange();
    return right - left <= limit && bottom - top <= limit;
}

// Spreads outward from all the continent's squares at once, over any terrain, and sets isolated
// only if no other numbered continent turns up. Stored distances are even; bit 0 is a flag. Five
// straight steps reach 20 and a sixth is refused, so the window's margin of 6 does not cut the
// search short.
void Continent::testIsolation() {
    if (!grid || !isSmall()) return;
    const int x0 = std::max(left - kIsolationMargin, 0), y0 = std::max(top - kIsolationMargin, 0);
    const int x1 = std::min<int>(right + kIsolationMargin, grid->width());
    const int y1 = std::min<int>(bottom + kIsolationMargin, grid->height());
    const int width = x1 - x0, height = y1 - y0;
    if (width <= 0 || height <= 0) return;
    std::vector<uint8_t> distance(size_t(width) * size_t(height), kUnreached);
    auto at = [&](int x, int y) -> uint8_t& { return distance[size_t(y - y0) * size_t(width) + size_t(x - x0)]; };
    std::vector<uint32_t> stack;
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) {
            if ((*grid)[x][y] != number) continue;
            at(x, y) = 0;
            stack.push_back(PackSquare(x, y));
        }
    }
    // North first, then clockwise.
    static constexpr int kSteps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    while (!stack.empty()) {
        const uint32_t square = stack.back();
        stack.pop_back();
        const int px = SquareX(square), py = SquareY(square);
        // With the flag set, a shorter way found later can push this square again. The flag also
        // makes the sums below odd, which is why they are masked: a square at 4 now holds 5, a
        // diagonal step from it gives 11, and 10 is stored.
        at(px, py) |= 1;  // expanded
        for (const auto& step : kSteps) {
            const int nx = px + step[0], ny = py + step[1];
            if (nx < x0 || nx >= x1 || ny < y0 || ny >= y1) continue;
            const int v = at(px, py) + ((step[0] != 0 && step[1] != 0) ? kDiagonalStep : kStraightStep);
            uint8_t& old = at(nx, ny);
            if (v > kFarthestLook || v >= old) continue;
            const uint8_t mark = (*grid)[nx][ny];
            // This relies on continent numbers being greater than kLandGridLand. Plain land that
            // was never given a number does not count as a neighbour.
            if (mark > kLandGridLand && mark != number) return;  // another continent in reach
            const int even = v & ~1;
            // The old value's flag must be read before the new distance overwrites it.
            if ((old & 1) && even <= kFarthestPush) stack.push_back(PackSquare(nx, ny));
            old = uint8_t(even);
        }
    }
    isolated = 1;
}

namespace {

/** The middle of a continent's bounds. */
int32_t middleOf(const Continent& continent) {
    // This is the centre of the bounding box, so it need not be a square of the continent. It
    // serves only to measure distances from the map's centre.
    return int32_t(PackSquare((continent.left + continent.right) / 2, (continent.top + continent.bottom) / 2));
}

/** Reads the team's strategy setting: the index whose name it is (any case), 0 when none. */
int32_t strategySetting(int team) {
    char text[kStrategyTextSize] = {};
    // The strategy settings must follow one another in team order for this index to be right.
    if (!gSettings.getText(kSettingRedStrategy + team, text, sizeof text)) return 0;
    for (int index = kStrategyCount - 1; index >= 0; --index) {
        if (strcasecmp(text, gStrategyNames[index]) == 0) return index;
    }
    return 0;
}

}  // namespace

// Weighs the strategies by the continents still open to the team, settles on one, narrows the
// continents to those that suit it and draws the start square. It reads the strategies and start
// squares of the other teams, so the result depends on which teams were set up before this one.
bool ComputerPlayer::analyseMap() {
    const int difficulty = gSettings.getInt(kSettingOpponent);
    MapByteGrid land;
    BuildLandGrid(land);
    // Declared after the grid so that it is destroyed first, since the continents' destructors
    // write to the grid.
    std::vector<SmartPointer> continents;
    auto at = [&](size_t i) { return continents[i].as<Continent>(); };

    // The continents that hold a start square at all.
    for (int x = 0; x < land.width(); ++x) {
        for (int y = 0; y < land.height(); ++y) {
            if (land[x][y] != kLandGridLand) continue;
            const int number = int(continents.size()) + kFirstContinentNumber;
            if (number > 255) continue;  // the grid's byte holds no more
            // A continent without room for a start block dies at the end of this pass and clears
            // its squares, which lets the next one reuse its number.
            SmartPointer continent(new Continent(&land, uint8_t(number), PackSquare(x, y), true));
            if (continent.as<Continent>()->hasStartSite(false, team)) continents.push_back(continent);
        }
    }

    int16_t* const weights = strategyWeights;
    std::fill(weights, weights + kStrategyCount, int16_t(0));
    if (difficulty >= 2) {
        int16_t maxSize = 0;
        for (size_t i = 0; i < continents.size(); ++i) maxSize = std::max(maxSize, at(i)->size);
        int count = 0;
        for (size_t i = 0; i < continents.size(); ++i) {
            if (maxSize > kLargeContinent && at(i)->size < kLargeContinent) continue;
            if (at(i)->hasStartSite(true, team)) ++count;
            else count = 100;
        }
        // Difficulty 4 reads entry 2, a weight of 12; anything above 5 is treated as 5.
        if (count == 1) weights[kStrategyTankHorde] = kTankHordeWeights[std::min(difficulty, 5) - 2];
    }
    // This must come before the erasing below, which wipes the dropped continents from the grid.
    // Continents taken by other teams would otherwise no longer count as neighbours.
    for (size_t i = 0; i < continents.size(); ++i) at(i)->testIsolation();

    int16_t largest = 0;
    // Runs backwards so that an erase does not shift the entries still to be visited.
    for (size_t i = continents.size(); i-- > 0;) {
        if (!at(i)->hasStartSite(true, team)) {
            continents.erase(continents.begin() + long(i));
            continue;
        }
        largest = std::max(largest, at(i)->size);
    }
    if (largest > kLargeContinent) {
        for (size_t i = continents.size(); i-- > 0;) {
            if (at(i)->size < kLargeContinent) continents.erase(continents.begin() + long(i));
        }
    }

    // d counts the continents left, c the isolated and s the small ones. With d = 3, c = 1, s = 1,
    // difficulty 4 and no tank horde, missiles and defensive get 3 each, scout horde, air, sea and
    // fast attack 2 each, and combined arms 4.
    const int16_t d = int16_t(continents.size());
    int16_t c = 0, s = 0;
    for (size_t i = 0; i < continents.size(); ++i) {
        c = int16_t(c + at(i)->isolated);
        s = int16_t(s + (at(i)->isSmall() ? 1 : 0));
    }
    weights[kStrategyMissiles] = d;
    if (difficulty >= 1) weights[kStrategyDefensive] = d;
    if (difficulty >= 2 && weights[kStrategyTankHorde] == 0) {
        int16_t scouts = c > 0 ? int16_t(1) : d;
        if (difficulty >= 4) scouts = int16_t(scouts * 2);
        if (difficulty >= 5) scouts = int16_t(scouts * 2);
        weights[kStrategyScoutHorde] = scouts;
    }
    weights[kStrategyAir] = int16_t(2 * s);
    weights[kStrategySea] = int16_t(2 * c);
    weights[kStrategyFastAttack] = int16_t(d - s);
    weights[kStrategyCombinedArms] = int16_t(2 * (d - s));

    // The setting's strategy when the map suits it, else a draw that avoids what other
    // computer teams took while another remains.
    strategy = strategySetting(team);
    if (weights[strategy] <= 0) strategy = kStrategyRandom;
    if (strategy == kStrategyRandom) {
        int positive = 0;
        for (int index = 0; index < kStrategyCount; ++index) positive += weights[index] > 0;
        for (int other = 0; other < kPlayerTeamCount; ++other) {
            // Takes off one per computer team that has a strategy, even when two share the same
            // one. If the result is still positive, at least one weight survives the zeroing
            // below.
            if (other != team && gTeams[other].kind == kTeamComputer && gComputerPlayers[other].strategy != 0) --positive;
        }
        if (positive > 0) {
            for (int other = 0; other < kPlayerTeamCount; ++other) {
                const int32_t taken = gComputerPlayers[other].strategy;
                if (other != team && gTeams[other].kind == kTeamComputer && taken > 0 && taken < kStrategyCount)
                    weights[taken] = 0;
            }
        }
        int32_t sum = 0;
        for (int index = 0; index < kStrategyCount; ++index) sum += weights[index];
        if (sum > 0) {
            // A draw by weight: with weights 3, 3 and 2, r runs from 1 to 8 and a 4 picks the
            // second. A weight of 0 is never picked, because the running sum does not grow there.
            const int32_t r = random().below(sum) + 1;
            int32_t running = 0;
            for (int index = 0; index < kStrategyCount; ++index) {
                running += weights[index];
                if (running >= r) {
                    strategy = index;
                    break;
                }
            }
        }
    }

    // The continents the strategy plays on.
    for (size_t i = continents.size(); i-- > 0;) {
        const Continent& continent = *at(i);
        // A list that is not empty keeps at least one entry here, since air, sea, fast attack and
        // combined arms have a positive weight only when a continent of their kind exists.
        bool keep = true;
        if (strategy == kStrategyAir) keep = continent.isSmall();
        else if (strategy == kStrategySea) keep = continent.isolated != 0;
        else if (strategy == kStrategyFastAttack || strategy == kStrategyCombinedArms) keep = !continent.isSmall();
        if (!keep) continents.erase(continents.begin() + long(i));
    }
    for (int other = 0; other < kPlayerTeamCount; ++other) {
        if (other == team || gTeams[other].kind != kTeamComputer || !hasChosenStart(other)) continue;
        const StartLocation& start = gStartLocations[other];
        if (!land.contains(start.x, start.y)) continue;
        const uint8_t taken = land[start.x][start.y];
        // The last continent stays even if another computer team starts on it; isStartSite then
        // keeps the two start squares apart.
        for (size_t i = continents.size(); i-- > 0 && continents.size() > 1;) {
            if (at(i)->number == taken) continents.erase(continents.begin() + long(i));
        }
    }
    if (!continents.empty()) {
        const int32_t centre = int32_t(PackSquare(gMapWidth / 2, gMapHeight / 2));
        const bool outward = strategy == kStrategyDefensive || strategy == kStrategyAir || strategy == kStrategySea ||
                             strategy == kStrategyEspionage;
        if (outward || strategy == kStrategyScoutHorde) {
            int16_t farthest = 0, nearest = 32767;
            for (size_t i = 0; i < continents.size(); ++i) {
                const int16_t distance = StepDistanceBetween(centre, middleOf(*at(i)));
                farthest = std::max(farthest, distance);
                nearest = std::min(nearest, distance);
            }
            // At distances 10, 24 and 50 the outward strategies get m = 25 and keep only the last,
            // while the scout horde gets m = 20 and keeps only the first. The farthest or the
            // nearest one passes its own test, so the list never becomes empty.
            const int32_t m = outward ? farthest / 2 : 2 * nearest;
            for (size_t i = continents.size(); i-- > 0;) {
                const int16_t distance = StepDistanceBetween(centre, middleOf(*at(i)));
                if (outward ? distance < m : distance > m) continents.erase(continents.begin() + long(i));
            }
        }
    }

    int32_t total = 0;
    for (size_t i = 0; i < continents.size(); ++i) total += at(i)->size;
    if (total <= 0) {
        gTeams[team].kind = kTeamNone;  // nowhere to start: out of the game
        return false;
    }
    // The draw is weighted by size: with sizes 100 and 300, r up to 100 takes the first continent
    // and 101 to 400 the second.
    const int32_t r = random().below(total) + 1;
    const Continent* chosen = at(0);
    int32_t running = 0;
    for (size_t i = 0; i < continents.size(); ++i) {
        running += at(i)->size;
        if (running >= r) {
            chosen = at(i);
            break;
        }
    }
    StartLocation& start = gStartLocations[team];
    bool placed = false;
    for (int draw = 0; draw < kStartSquareDraws && !placed; ++draw) {
        // Covers the same corners as hasStartSite, which each remaining continent has passed, so
        // the range is never empty.
        const int x = chosen->left + random().below(chosen->right - chosen->left - (kStartBlockSide - 1));
        const int y = chosen->top + random().below(chosen->bottom - chosen->top - (kStartBlockSide - 1));
        if (!chosen->isStartSite(true, team, x, y)) continue;
        start.x = int16_t(x);
        start.y = int16_t(y);
        placed = true;
    }
    // Past the bound the first passing square in scan order (the continent kept has one).
    for (int x = chosen->left; x < chosen->right - (kStartBlockSide - 1) && !placed; ++x) {
        for (int y = chosen->top; y < chosen->bottom - (kStartBlockSide - 1) && !placed; ++y) {
            if (!chosen->isStartSite(true, team, x, y)) continue;
            start.x = int16_t(x);
            start.y = int16_t(y);
            placed = true;
        }
    }

    // The start square is set before the purchases because other teams take it into account once
    // the cargo is bought. The clan is copied from the team only after the choice.
    chooseClan();
    clan = int16_t(gTeams[team].clan);
    buyStartingUnits();
    chooseGroupSize();
    minePercent = chooseMinePercent();
    return true;
}
