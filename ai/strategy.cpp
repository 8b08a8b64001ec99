#include "ai/strategy.h"

#include <algorithm>
#include <cstdint>

#include "ai/aifrontend.h"
#include "ai/planner.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/mapstate.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unittype.h"
#include "world/worldrandom.h"

const char* const gStrategyNames[kStrategyCount] = {
    "random",     "defensive",  "missiles",  "air",           "sea",
    "scout horde", "tank horde", "fast attack", "combined arms", "espionage",
};

TypeWeight::TypeWeight(int32_t unitType, int16_t typeWeight) : type(unitType), weight(typeWeight) {
    if (!IsUnitTypeBuildable(unitType)) {
        type = kNoUnitType;
        weight = 0;
    }
}

int32_t PickWeightedType(const TypeWeightList& list, RandomStream& random) {
    int32_t sum = 0;
    for (int i = 0; i < list.count(); ++i) sum += list.at(i).weight;
    if (sum <= 0) return kNoUnitType;
    int64_t r = int64_t(random.next()) * sum / 32768 + 1;
    for (int i = 0; i < list.count(); ++i) {
        r -= list.at(i).weight;
        if (r <= 0) return list.at(i).type;
    }
    return kNoUnitType;
}

int16_t WeightOfType(const TypeWeightList& list, int32_t unitType) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.at(i).type == unitType) return list.at(i).weight;
    }
    return 0;
}

void MergeTypeWeights(TypeWeightList& into, const TypeWeightList& from) {
    // The source may be the target itself: its count is taken first.
    const TypeWeightList source(from, true);
    for (int i = 0; i < source.count(); ++i) {
        const TypeWeight& element = source.at(i);
        int found = -1;
        for (int k = 0; k < into.count() && found < 0; ++k) {
            if (into.at(k).type == element.type) found = k;
        }
        if (found < 0) {
            if (!into.append(TypeWeight(element.type, 0))) continue;
            found = into.count() - 1;
        }
        const int32_t sum = int32_t(into.at(found).weight) + element.weight;
        into.at(found).weight = int16_t(std::clamp<int32_t>(sum, INT16_MIN, INT16_MAX));
    }
}

namespace {

/** One element of a fixed counter list: type, weight, and the lowest difficulty that has it. */
struct CounterEntry {
    int16_t type;
    int16_t weight;
    int16_t minDifficulty;
};

constexpr CounterEntry kCounterTurretEntries[] = {{49, 2, 3}, {38, 1, 0}, {39, 1, 0}, {40, 1, 0}, {41, 2, 0}, {54, 1, 0}, {57, 2, 0}, {60, 2, 0}, {91, 1, 0}, {92, 1, 0}, {93, 1, 0}, {97, 4, 0}, {94, 2, 0}, {101, 1, 0}, {102, 2, 0}, {105, 2, 0}};
constexpr CounterEntry kCounterScoutEntries[] = {{49, 1, 3}, {96, 1, 3}, {76, 1, 3}, {24, 1, 2}, {25, 1, 2}, {78, 1, 2}, {22, 1, 1}, {77, 1, 1}, {55, 1, 2}, {100, 1, 2}, {37, 2, 0}, {38, 1, 0}, {39, 2, 0}, {40, 1, 0}, {41, 2, 0}, {54, 2, 0}, {57, 2, 0}, {60, 3, 0}, {85, 2, 0}, {91, 1, 0}, {92, 2, 0}, {93, 1, 0}, {94, 2, 0}, {101, 2, 0}, {102, 2, 0}, {105, 3, 0}};
constexpr CounterEntry kCounterTankEntries[] = {{22, 1, 1}, {77, 1, 1}, {25, 1, 2}, {78, 1, 2}, {49, 1, 3}, {96, 1, 3}, {76, 1, 3}, {38, 2, 0}, {39, 1, 0}, {40, 1, 0}, {41, 2, 0}, {54, 2, 0}, {57, 2, 0}, {60, 3, 0}, {97, 4, 0}, {91, 2, 0}, {92, 1, 0}, {93, 1, 0}, {94, 2, 0}, {101, 2, 0}, {102, 2, 0}, {105, 3, 0}};
constexpr CounterEntry kCounterAssaultGunEntries[] = {{49, 1, 3}, {96, 1, 3}, {76, 1, 3}, {25, 1, 2}, {78, 1, 2}, {22, 1, 1}, {77, 1, 1}, {38, 2, 0}, {39, 1, 0}, {40, 1, 0}, {41, 2, 0}, {54, 2, 0}, {57, 2, 0}, {60, 3, 0}, {91, 2, 0}, {92, 1, 0}, {93, 1, 0}, {94, 2, 0}, {101, 2, 0}, {102, 2, 0}, {105, 3, 0}};
constexpr CounterEntry kCounterCrawlerEntries[] = {{49, 1, 3}, {96, 1, 3}, {25, 1, 2}, {78, 1, 2}, {38, 1, 0}, {39, 1, 0}, {40, 1, 0}, {41, 2, 0}, {54, 1, 0}, {57, 2, 0}, {60, 3, 0}, {91, 1, 0}, {92, 1, 0}, {93, 1, 0}, {94, 2, 0}, {101, 1, 0}, {102, 2, 0}, {105, 3, 0}};
constexpr CounterEntry kCounterAntiAirEntries[] = {{49, 2, 3}, {96, 2, 3}, {25, 1, 2}, {78, 1, 2}, {22, 1, 1}, {77, 1, 1}, {37, 1, 0}, {38, 1, 0}, {39, 1, 0}, {40, 1, 0}, {41, 1, 0}, {54, 1, 0}, {57, 1, 0}, {97, 4, 0}, {85, 1, 0}, {91, 1, 0}, {92, 1, 0}, {93, 1, 0}, {94, 1, 0}, {101, 1, 0}, {102, 1, 0}};
constexpr CounterEntry kCounterFighterEntries[] = {{23, 3, 2}, {79, 3, 2}, {42, 3, 0}, {52, 3, 0}, {59, 1, 0}, {88, 3, 0}, {98, 3, 0}, {104, 3, 0}};
constexpr CounterEntry kCounterAttackPlaneEntries[] = {{23, 1, 2}, {79, 1, 2}, {42, 1, 0}, {52, 1, 0}, {59, 3, 0}, {88, 1, 0}, {98, 1, 0}, {104, 3, 0}};
constexpr CounterEntry kCounterAirSpareEntries[] = {{23, 1, 2}, {79, 1, 2}, {42, 1, 0}, {52, 1, 0}, {59, 1, 0}, {88, 1, 0}, {98, 1, 0}, {104, 1, 0}};
constexpr CounterEntry kCounterEscortEntries[] = {{24, 1, 2}, {25, 1, 2}, {55, 1, 2}, {78, 1, 2}, {100, 1, 2}, {39, 1, 0}, {40, 1, 0}, {41, 1, 0}, {53, 1, 0}, {54, 1, 0}, {57, 1, 0}, {92, 1, 0}, {93, 1, 0}, {94, 1, 0}, {99, 1, 0}, {101, 1, 0}, {102, 1, 0}};
constexpr CounterEntry kCounterCorvetteEntries[] = {{24, 1, 2}, {25, 1, 2}, {78, 1, 2}, {39, 1, 0}, {40, 1, 0}, {41, 1, 0}, {53, 1, 0}, {54, 2, 0}, {57, 2, 0}, {60, 3, 0}, {92, 1, 0}, {93, 1, 0}, {94, 1, 0}, {99, 1, 0}, {101, 2, 0}, {102, 2, 0}, {105, 3, 0}};
constexpr CounterEntry kCounterSubmarineEntries[] = {{53, 1, 0}, {99, 1, 0}};
constexpr CounterEntry kCounterGunboatEntries[] = {{55, 3, 2}, {25, 1, 2}, {100, 3, 2}, {78, 1, 2}, {39, 1, 0}, {40, 1, 0}, {41, 1, 0}, {53, 1, 0}, {54, 2, 0}, {57, 1, 0}, {60, 3, 0}, {92, 1, 0}, {93, 1, 0}, {94, 1, 0}, {99, 1, 0}, {101, 2, 0}, {102, 1, 0}, {105, 3, 0}};
constexpr CounterEntry kCounterCruiserEntries[] = {{25, 1, 2}, {78, 1, 2}, {41, 1, 0}, {53, 1, 0}, {54, 1, 0}, {94, 1, 0}, {99, 1, 0}, {101, 1, 0}, {55, 3, 2}, {100, 3, 2}, {57, 1, 0}, {60, 3, 0}, {102, 1, 0}, {105, 3, 0}};
constexpr CounterEntry kCounterSeaTransportEntries[] = {{22, 1, 1}, {77, 1, 1}, {24, 1, 2}, {25, 1, 2}, {55, 1, 2}, {78, 1, 2}, {100, 1, 2}, {37, 1, 0}, {38, 1, 0}, {39, 1, 0}, {40, 1, 0}, {41, 1, 0}, {42, 1, 0}, {53, 1, 0}, {54, 1, 0}, {57, 1, 0}, {60, 1, 0}, {85, 1, 0}, {91, 1, 0}, {92, 1, 0}, {93, 1, 0}, {94, 1, 0}, {88, 1, 0}, {99, 1, 0}, {101, 1, 0}, {102, 1, 0}, {105, 1, 0}};
constexpr CounterEntry kCounterInfiltratorEntries[] = {{50, 1, 0}, {97, 4, 0}};
constexpr CounterEntry kCounterInfantryEntries[] = {{25, 1, 2}, {78, 1, 2}, {22, 1, 1}, {77, 1, 1}, {38, 1, 0}, {39, 1, 0}, {40, 1, 0}, {41, 1, 0}, {42, 1, 0}, {50, 1, 0}, {54, 1, 0}, {57, 1, 0}, {60, 1, 0}, {97, 4, 0}, {91, 1, 0}, {92, 1, 0}, {93, 1, 0}, {94, 1, 0}, {88, 1, 0}, {97, 4, 0}, {101, 1, 0}, {102, 1, 0}, {105, 1, 0}};
constexpr CounterEntry kCounterWildlifeEntries[] = {{50, 1, 0}, {37, 1, 0}, {38, 1, 0}, {39, 1, 0}, {40, 1, 0}, {41, 1, 0}, {54, 1, 0}, {57, 1, 0}, {60, 1, 0}, {97, 4, 0}, {95, 1, 0}, {85, 1, 0}, {91, 1, 0}, {92, 1, 0}, {93, 1, 0}, {94, 1, 0}, {101, 1, 0}, {102, 1, 0}, {105, 1, 0}};
constexpr CounterEntry kCounterEenokEntries[] = {{50, 1, 0}, {37, 1, 0}, {38, 1, 0}, {39, 1, 0}, {40, 1, 0}, {41, 1, 0}, {54, 1, 0}, {57, 1, 0}, {60, 1, 0}, {95, 1, 0}};
constexpr CounterEntry kCounterOtherEntries[] = {{49, 1, 3}, {50, 1, 3}, {96, 1, 3}, {37, 1, 0}, {38, 1, 0}, {39, 1, 0}, {40, 1, 0}, {41, 1, 0}, {54, 1, 0}, {57, 1, 0}, {60, 1, 0}, {97, 4, 0}, {85, 1, 0}, {91, 1, 0}, {92, 1, 0}, {93, 1, 0}, {94, 1, 0}, {101, 1, 0}, {102, 1, 0}, {105, 1, 0}};

/** A fixed list and the enemy types it answers. */
struct CounterTable {
    const CounterEntry* entries;
    int count;
    int16_t enemies[6];
    int enemyCount;
};

template <size_t N>
constexpr CounterTable table(const CounterEntry (&entries)[N], std::initializer_list<int16_t> enemies) {
    CounterTable result{entries, int(N), {}, 0};
    for (int16_t enemy : enemies) result.enemies[result.enemyCount++] = enemy;
    return result;
}

const CounterTable kCounterTables[kCounterListCount] = {
    table(kCounterTurretEntries, {22, 24, 25, 77, 78}),
    table(kCounterScoutEntries, {37, 85}),
    table(kCounterTankEntries, {38, 91}),
    table(kCounterAssaultGunEntries, {39, 40, 92, 93}),
    table(kCounterCrawlerEntries, {41, 94}),
    table(kCounterAntiAirEntries, {23, 42, 79, 88}),
    table(kCounterFighterEntries, {59, 61, 62, 104, 106, 107}),
    table(kCounterAttackPlaneEntries, {60, 105}),
    table(kCounterAirSpareEntries, {}),
    table(kCounterEscortEntries, {52, 98}),
    table(kCounterCorvetteEntries, {53, 99}),
    table(kCounterSubmarineEntries, {55, 100}),
    table(kCounterGunboatEntries, {54, 101}),
    table(kCounterCruiserEntries, {57, 102}),
    table(kCounterSeaTransportEntries, {56, 103}),
    table(kCounterInfiltratorEntries, {49, 96}),
    table(kCounterInfantryEntries, {50, 97}),
    table(kCounterWildlifeEntries, {139, 140, 141}),
    table(kCounterEenokEntries, {137, 138}),
    table(kCounterOtherEntries, {29, 30}),
};

}  // namespace

TypeWeightList MakeCounterList(int index, int32_t difficulty) {
    TypeWeightList list;
    if (index < 0 || index >= kCounterListCount) return list;
    const CounterTable& fixed = kCounterTables[index];
    for (int i = 0; i < fixed.count; ++i) {
        const CounterEntry& entry = fixed.entries[i];
        if (difficulty >= entry.minDifficulty) list.append(TypeWeight(entry.type, entry.weight));
    }
    return list;
}

int CounterListIndexFor(int32_t enemyType) {
    for (int index = 0; index < kCounterListCount; ++index) {
        const CounterTable& fixed = kCounterTables[index];
        for (int k = 0; k < fixed.enemyCount; ++k) {
            if (fixed.enemies[k] == enemyType) return index;
        }
    }
    return kCounterOther;
}

// The planner's lists and choices.

namespace {

using ListMember = TypeWeightList ComputerPlayer::*;
constexpr ListMember kListMembers[kCounterListCount] = {
    &ComputerPlayer::counterTurret,      &ComputerPlayer::counterScout,       &ComputerPlayer::counterTank,
    &ComputerPlayer::counterAssaultGun,  &ComputerPlayer::counterCrawler,     &ComputerPlayer::counterAntiAir,
    &ComputerPlayer::counterFighter,     &ComputerPlayer::counterAttackPlane, &ComputerPlayer::counterAirSpare,
    &ComputerPlayer::counterEscort,      &ComputerPlayer::counterCorvette,    &ComputerPlayer::counterSubmarine,
    &ComputerPlayer::counterGunboat,     &ComputerPlayer::counterCruiser,     &ComputerPlayer::counterSeaTransport,
    &ComputerPlayer::counterInfiltrator, &ComputerPlayer::counterInfantry,    &ComputerPlayer::counterWildlife,
    &ComputerPlayer::counterEenok,       &ComputerPlayer::counterOther,
};

/** A strategy's multiplier of one unit type. */
struct TypeFactor {
    int16_t type;
    int16_t factor;
};
constexpr TypeFactor kDefensiveFactors[] = {{22, 3}, {25, 3}, {23, 3}, {77, 3}, {78, 3}, {79, 3}};
constexpr TypeFactor kMissileFactors[] = {{41, 5}, {57, 5}, {94, 5}, {102, 5}};
constexpr TypeFactor kAirFactors[] = {{59, 5}, {60, 5}, {104, 5}, {105, 5}};
constexpr TypeFactor kSeaFactors[] = {{52, 2}, {53, 2}, {55, 2}, {54, 2}, {57, 2},
                                      {98, 2}, {99, 2}, {100, 2}, {101, 2}, {102, 2}};
constexpr TypeFactor kScoutHordeFactors[] = {{37, 10}, {85, 10}};
constexpr TypeFactor kTankHordeFactors[] = {{38, 10}, {91, 10}};
constexpr TypeFactor kFastAttackFactors[] = {{39, 3}, {60, 2}, {42, 2}, {53, 2}, {52, 2},
                                             {92, 3}, {105, 2}, {88, 2}, {99, 2}, {98, 2}};
constexpr TypeFactor kCombinedArmsFactors[] = {{38, 5}, {41, 5}, {91, 5}, {94, 5}};
constexpr TypeFactor kEspionageFactors[] = {{55, 4}, {49, 4}, {41, 2}, {57, 2}, {100, 4}, {96, 4}, {94, 2}, {102, 2}};

struct StrategyFactors {
    const TypeFactor* factors;
    int count;
};
template <size_t N>
constexpr StrategyFactors factors(const TypeFactor (&list)[N]) {
    return {list, int(N)};
}
constexpr StrategyFactors kStrategyFactors[kStrategyCount] = {
    {nullptr, 0},           factors(kDefensiveFactors),  factors(kMissileFactors),      factors(kAirFactors),
    factors(kSeaFactors),   factors(kScoutHordeFactors), factors(kTankHordeFactors),    factors(kFastAttackFactors),
    factors(kCombinedArmsFactors), factors(kEspionageFactors),
};

/** Scout elements the scout horde adds before scaling: (list, type, weight). */
struct AddedElement {
    int8_t list;
    int16_t type;
    int16_t weight;
};
constexpr AddedElement kScoutHordeElements[] = {
    {kCounterTank, 37, 1}, {kCounterAssaultGun, 37, 2}, {kCounterTurret, 37, 1}, {kCounterCrawler, 37, 1},
    {kCounterTank, 85, 1}, {kCounterAssaultGun, 85, 2}, {kCounterTurret, 85, 1}, {kCounterCrawler, 85, 1},
};

constexpr int32_t kInfiltrator = 49, kCorvette = 53, kSubmarine = 55;
/** The type whose list is list 20 (a type no row names). */
constexpr int32_t kUnlistedType = 1;
constexpr uint16_t kStatusDisabledBit = 0x2;

}  // namespace

void ComputerPlayer::fillCounterLists(int32_t difficulty) {
    for (int index = 0; index < kCounterListCount; ++index) counterList(index) = MakeCounterList(index, difficulty);
}

TypeWeightList& ComputerPlayer::counterList(int index) {
    return this->*kListMembers[index >= 0 && index < kCounterListCount ? index : kCounterOther];
}

void ComputerPlayer::applyStrategyWeights() {
    if (strategy <= kStrategyRandom || strategy >= kStrategyCount) return;
    if (strategy == kStrategyScoutHorde) {
        for (const AddedElement& added : kScoutHordeElements) {
            counterList(added.list).append(TypeWeight(added.type, added.weight));
        }
    }
    const StrategyFactors& table = kStrategyFactors[strategy];
    for (int f = 0; f < table.count; ++f) {
        const TypeFactor& factor = table.factors[f];
        for (int index = 0; index < kCounterListCount; ++index) {
            if (index == kCounterWildlife || index == kCounterEenok) continue;  // never scaled
            TypeWeightList& list = counterList(index);
            for (int i = 0; i < list.count(); ++i) {
                TypeWeight& element = list.at(i);
                if (element.type != factor.type) continue;
                const int32_t scaled = int32_t(element.weight) * factor.factor;
                element.weight = int16_t(std::clamp<int32_t>(scaled, INT16_MIN, INT16_MAX));
            }
        }
    }
}

TypeWeightList ComputerPlayer::counterListFor(int32_t enemyType) {
    if (enemyType != kNoUnitType) return counterList(CounterListIndexFor(enemyType));
    TypeWeightList merged;
    MergeTypeWeights(merged, counterAntiAir);
    MergeTypeWeights(merged, counterAttackPlane);
    MergeTypeWeights(merged, counterSubmarine);
    if (gSettings.getInt(kSettingOpponent) > 2) MergeTypeWeights(merged, counterInfiltrator);
    for (ListNode* node = knownEnemies.head(); node; node = node->nextNode()) {
        MergeTypeWeights(merged, counterList(CounterListIndexFor(node->item.as<UNITINFO>()->unit_type)));
    }
    return merged;
}

TypeWeightList ComputerPlayer::filteredCounterList(int32_t enemyType, int flags) {
    TypeWeightList list(counterListFor(enemyType), true);
    const UnitCensus& census = gUnitCensus[team];
    for (int i = 0; i < list.count(); ++i) {
        TypeWeight& element = list.at(i);
        if (!IsValidUnitType(element.type)) continue;
        if ((flags & kCounterNoStructures) && (gUnitTypes[element.type].flags & kStationary)) element.weight = 0;
        if ((flags & kCounterProducibleOnly) && element.type < kCensusTypeCount && !census.producible[element.type]) {
            element.weight = 0;
        }
    }
    return list;
}

TypeWeightList ComputerPlayer::chooseCounterTypes(const UNITINFO* enemy, int flags) {
    if (!enemy) return TypeWeightList();
    TypeWeightList list = filteredCounterList(enemy->unit_type, flags);
    const int32_t difficulty = gSettings.getInt(kSettingOpponent);
    if (enemy->team == kAlienTeam && (enemy->status & kStatusDisabledBit)) {
        const UnitCensus& census = gUnitCensus[team];
        if ((census.producible[kInfiltrator] || census.count[kInfiltrator] > 0) && difficulty > 2) {
            list = TypeWeightList();
            list.append(TypeWeight(kInfiltrator, 1));
        } else {
            list = filteredCounterList(kUnlistedType, flags);
        }
    }
    if (enemy->flags & kStationary) {
        const int size = (enemy->flags & kBuilding) ? 2 : 1;
        bool water = false;
        for (int dx = 0; dx < size; ++dx) {
            for (int dy = 0; dy < size; ++dy) {
                const int x = enemy->grid_x + dx, y = enemy->grid_y + dy;
                if (IsOnMap(x, y) && GetEffectiveTerrain(x, y) == kTerrainWater) water = true;
            }
        }
        if (water) {
            list.append(TypeWeight(kCorvette, 1));
            if (difficulty > 1) list.append(TypeWeight(kSubmarine, 1));
        }
    }
    for (int i = 0; i < list.count(); ++i) {
        TypeWeight& element = list.at(i);
        if (!IsValidUnitType(element.type)) continue;
        const uint8_t mask = gUnitTypes[element.type].terrainMask;
        if (mask != kTerrainLand && mask != kTerrainWater) continue;
        const UnitValues* values = GetUnitValues(gTeams[team], element.type);
        const int16_t range = values ? values->range : 0;
        bool reachable = false;
        SquareDiscIterator disc;
        for (bool more = disc.start(enemy->grid_x, enemy->grid_y, range); more && !reachable; more = disc.next()) {
            if (GetEffectiveTerrain(disc.x, disc.y) == mask) reachable = true;
        }
        if (!reachable) element.weight = 0;
    }
    return list;
}

void ComputerPlayer::chooseClan() {
    auto orEight = [this](int16_t usual) { return int16_t(random().below(7) == 0 ? 8 : usual); };
    switch (strategy) {
        case kStrategyDefensive: clan = orEight(7); break;
        case kStrategyMissiles: clan = orEight(4); break;
        case kStrategyAir: clan = orEight(1); break;
        case kStrategySea: clan = orEight(2); break;
        case kStrategyScoutHorde: clan = 6; break;
        case kStrategyTankHorde: clan = 5; break;
        case kStrategyFastAttack: clan = 6; break;
        case kStrategyCombinedArms:
            // The one-in-seven draw comes first; the three-way draw only when it did not give 8.
            clan = orEight(0);
            if (clan != 8) clan = int16_t(3 + random().below(3));
            break;
        case kStrategyEspionage: clan = orEight(3); break;
        default: return;
    }
    gSettings.setInt(kSettingRedTeamClan + team, clan);
    InitTeamCatalogue(team);
}

int16_t ComputerPlayer::chooseMinePercent() {
    if (gSettings.getInt(kSettingOpponent) < 2 || strategy < 1 || strategy > 9) return 0;
    auto field = [this](int chancesBelow) -> int16_t {
        if (random().below(100) + 1 >= chancesBelow) return 0;
        const int32_t c = random().below(5);
        const int32_t e = random().below(5);
        return int16_t((c + e) * 6);
    };
    switch (strategy) {
        case kStrategyDefensive: {
            const int32_t a = random().below(7);
            const int32_t b = random().below(7);
            return int16_t((a + b) * 12);
        }
        case kStrategyScoutHorde:
        case kStrategyTankHorde: return 0;
        case kStrategyAir:
        case kStrategySea: return field(50);
        default: return field(25);
    }
}
