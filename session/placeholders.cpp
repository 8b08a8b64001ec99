// Least form of the game-session operation that a part still to come replaces: the computer
// team's start square when its map analysis chose none (ChooseComputerStartFallback and its
// helpers; the computer player's strategy and production replace them, and delete
// session/placeholders.*). This file is linked into the game program only (tests take fakes).
#include "session/placeholders.h"

#include <algorithm>
#include <cstdlib>

#include "ui/cargomenu.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/terrain.h"

namespace {

/** The side of the land block a start square needs (least computer start). */
constexpr int kStartBlock = 4;

/** A square spread round the map's centre for a team slot. */
void spreadSquare(int team, int16_t& x, int16_t& y) {
    const int16_t w = gMapWidth, h = gMapHeight;
    const int16_t spots[kPlayerTeamCount][2] = {
        {int16_t(w / 5), int16_t(h / 5)},         {int16_t(w * 4 / 5), int16_t(h * 4 / 5)},
        {int16_t(w * 4 / 5), int16_t(h / 5)},     {int16_t(w / 5), int16_t(h * 4 / 5)},
        {int16_t(w / 2), int16_t(h / 5)},         {int16_t(w / 2), int16_t(h * 4 / 5)},
    };
    const int slot = team >= 0 && team < kPlayerTeamCount ? team : 0;
    x = spots[slot][0];
    y = spots[slot][1];
}

/** Whether the square's 4 x 4 block is land and keeps off the map's edge. */
bool isStartSquareAllowed(int x, int y) {
    if (x < 1 || y < 1 || x + kStartBlock >= gMapWidth || y + kStartBlock >= gMapHeight) return false;
    for (int dy = 0; dy < kStartBlock; ++dy)
        for (int dx = 0; dx < kStartBlock; ++dx)
            if (GetEffectiveTerrain(x + dx, y + dy) != kTerrainLand) return false;
    return true;
}

/** The team's spread square, or the nearest allowed one round it. */
void suggestedStartSquare(int team, int16_t& x, int16_t& y) {
    spreadSquare(team, x, y);
    const int reach = std::max<int>(gMapWidth, gMapHeight);
    for (int r = 0; r < reach; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if ((std::abs(dx) == r || std::abs(dy) == r) && isStartSquareAllowed(x + dx, y + dy)) {
                    x = int16_t(x + dx);
                    y = int16_t(y + dy);
                    return;
                }
}

}  // namespace

// The computer player's map analysis will choose the start continent, square
// and purchases; until then the team starts on a square spread round the map's centre with
// its starting list.
void ChooseComputerStartFallback(int team) {
    if (team < 0 || team >= kPlayerTeamCount) return;
    suggestedStartSquare(team, gStartLocations[team].x, gStartLocations[team].y);
    InitPurchaseList(team);
}

