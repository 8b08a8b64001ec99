// The planner's unit events and square notes: what the team's units see and what happens to
// units. A newly seen deposit replans the nearest base, minelayers and sighted mines raise the
// mine suspicion round them and start a mine search, enemies spotted go on the known list
// and economic ones (and those near a spotted armed unit) are attacked; units leaving the
// game leave the lists, and the outdated test serves the repair decision.
#include "ai/planner.h"

#include <algorithm>

#include "ai/searchtasks.h"
#include "ai/taskmanager.h"
#include "world/building.h"
#include "world/computerplayer.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** Attacks on economic units and their builders start with this priority. */
constexpr int16_t kEconomicAttackPriority = 7168;
/** Economic units within fewer steps than this of a spotted armed unit are looked for. */
constexpr int16_t kEconomicSearchSteps = 30;
/** The mine byte's range: -1 swept, 0 nothing, 1-127 suspected. */
constexpr int32_t kMineByteMin = -1, kMineByteMax = 127;

/** Mining units and builders: what an attack on a team's economy goes for. */
bool isEconomic(const UNITINFO* unit) {
    return unit->unit_type == kMiningStation || unit->unit_type == kMaterialHarvester || (unit->flags & kConstructorUnit);
}

bool isMine(const UNITINFO* unit) { return IsMineType(unit->unit_type); }

int8_t mineByte(int32_t value) { return int8_t(std::clamp(value, kMineByteMin, kMineByteMax)); }

/** The armed values of the unit: its own rounds above 0. */
bool isArmedUnit(const UNITINFO* unit) {
    const UnitValues* values = unit->base_values.as<UnitValues>();
    return values && values->rounds > 0;
}

}  // namespace

int8_t* ComputerPlayer::mineByteAt(int x, int y) {
    if (x < 0 || x >= int(mineMap.size()) || y < 0 || y >= int(mineMap[size_t(x)].size())) return nullptr;
    return &mineMap[size_t(x)][size_t(y)];
}

void ComputerPlayer::startMineSearch(int16_t x, int16_t y) {
    if (findMinesTask.isNotNull()) return;
    if (Task* search = NewFindMinesTask(team, x, y)) findMinesTask = search;
}

void ComputerPlayer::unitRemoved(UNITINFO* unit) {
    if (!unit) return;
    if (unit->team == team) {
        attackUnits.remove(unit);
    } else {
        knownEnemies.remove(unit);
    }
}

void ComputerPlayer::enemySpotted(UNITINFO* unit) {
    if (!unit || unit->team == team) return;
    const bool mine = isMine(unit);
    if ((unit->flags & (kGroundCover | kTreeCover)) && !mine) return;
    UpdateCombatFootprint(unit, uint32_t(PackSquare(unit->grid_x, unit->grid_y)), team);
    if (knownEnemies.contains(unit)) return;
    knownEnemies.append(unit);
    if (mine) noteMineSighted(unit);
    bool known = false;
    for (ListNode* node = knownEnemies.head(); node && !known; node = node->nextNode())
        known = isEconomic(node->item.as<UNITINFO>());
    const bool economic = isEconomic(unit);
    if (!economic && known) return;
    if ((economic || unit->unit_type == kConstructor) && unit->team == targetTeam) {
        createAttack(unit, kEconomicAttackPriority);
        return;
    }
    if (known || !isArmedUnit(unit) || unit->team != targetTeam) return;
    // An armed unit of the target team with no economic unit known: its economy near it.
    const auto attackNear = [this, unit](const SmartList& list, auto&& wanted) {
        for (ListNode* node = list.head(); node; node = node->nextNode()) {
            UNITINFO* other = node->item.as<UNITINFO>();
            if (other->team != unit->team || !wanted(other) || UnitStepDistance(other, unit) >= kEconomicSearchSteps) continue;
            UpdateCombatFootprint(other, uint32_t(PackSquare(other->grid_x, other->grid_y)), team);
            if (!knownEnemies.contains(other)) knownEnemies.append(other);
            createAttack(other, kEconomicAttackPriority);
            return true;
        }
        return false;
    };
    if (attackNear(gBuildingUnits, isEconomic)) return;
    for (ListNode* node = knownEnemies.head(); node; node = node->nextNode())
        if (node->item.as<UNITINFO>()->unit_type == kConstructor) return;
    attackNear(gMobileUnits, [](const UNITINFO* other) { return other->unit_type == kConstructor; });
}

void ComputerPlayer::noteSquareSeen(uint32_t square) {
    const int x = int16_t(square & 0xFFFF), y = int16_t(square >> 16);
    if (x < 0 || x >= int(exploredMap.size()) || y < 0 || y >= int(exploredMap[size_t(x)].size())) return;
    uint8_t& bits = exploredMap[size_t(x)][size_t(y)];
    if (!(bits & kSquareExplored) && gSquareDeposit.contains(x, y) && gSquareDeposit[x][y] != 0) {
        // A deposit found: the nearest base plans again (made with its reserves when the team
        // has none).
        if (Task* manager = findBaseManager(int16_t(x), int16_t(y))) manager->scheduleTurnStart(false);
    }
    bits |= kSquareExplored;
}

void ComputerPlayer::noteSquareSwept(uint32_t square) {
    const int x = int16_t(square & 0xFFFF), y = int16_t(square >> 16);
    if (x < 0 || x >= int(mineMap.size()) || y < 0 || y >= int(mineMap[size_t(x)].size())) return;
    mineMap[size_t(x)][size_t(y)] = -1;
}

void ComputerPlayer::forgetSweptSquare(uint32_t square) {
    const int x = int16_t(square & 0xFFFF), y = int16_t(square >> 16);
    if (x < 0 || x >= int(mineMap.size()) || y < 0 || y >= int(mineMap[size_t(x)].size())) return;
    if (mineMap[size_t(x)][size_t(y)] < 0) mineMap[size_t(x)][size_t(y)] = 0;
}

int16_t ComputerPlayer::mineSuspicion(uint32_t square) const {
    const int x = int16_t(square & 0xFFFF), y = int16_t(square >> 16);
    if (x < 0 || x >= int(mineMap.size()) || y < 0 || y >= int(mineMap[size_t(x)].size())) return 0;
    return mineMap[size_t(x)][size_t(y)];
}

void ComputerPlayer::noteMinelayer(UNITINFO* unit) {
    if (!unit || unit->team >= kTeamSlotCount) return;
    int8_t* byte = mineByteAt(unit->grid_x, unit->grid_y);
    if (!byte) return;
    const UnitValues* mineValues = GetUnitValues(gTeams[unit->team], kLandMine);
    const int32_t attack = mineValues ? mineValues->attack : 0;
    // In 32 bits and kept in range: an upgraded mine attack above 127 would wrap to "swept".
    *byte = mineByte((int32_t(*byte) + attack) / 2);
    startMineSearch(unit->grid_x, unit->grid_y);
}

void ComputerPlayer::noteMineSighted(UNITINFO* mine) {
    if (!mine || mineMap.empty()) return;
    const int32_t attack = mine->attack;
    const int cx = mine->grid_x, cy = mine->grid_y;
    static constexpr int32_t kWeights[] = {7, 5, 2, 1};
    for (int r = 1; r <= 4; ++r) {
        const int32_t weight = kWeights[r - 1];
        int x = cx - r, y = cy + r;
        static constexpr int kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // north, east, south, west
        for (const auto& step : kSteps) {
            for (int i = 0; i < 2 * r; ++i) {
                x += step[0], y += step[1];
                int8_t* byte = mineByteAt(x, y);
                if (!byte || *byte < 0) continue;
                const int32_t b = *byte;
                *byte = mineByte(b + (attack - b) * weight / 10);
            }
        }
    }
    startMineSearch(int16_t(cx), int16_t(cy));
}

bool ComputerPlayer::isUnitOutdated(const UNITINFO* unit) const {
    if (!unit || unit->team >= kTeamSlotCount) return false;
    const UnitValues* built = unit->base_values.as<UnitValues>();
    const UnitValues* now = GetUnitValues(gTeams[unit->team], unit->unit_type);
    if (!built || !now || built == now) return false;
    if (unit->flags & kRegeneratingUnit) return false;
    const int32_t type = unit->unit_type;
    if (type == kConstructor || type == kMinelayer || type == kEngineer || type == kBulldozer) return false;
    return built->range < now->range || built->hits * 13 < now->hits * 10 || built->armor * 12 < now->armor * 10 ||
           built->attack * 13 < now->attack * 10 || built->speed * 13 < now->speed * 10 ||
           built->rounds < now->rounds || built->scan * 12 < now->scan * 10;
}
