// The computer teams' strategies and counter lists: the strategy names.
#include "ai/strategy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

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

// Turns fixed tables of counters and strategy multipliers into the weighted unit lists a computer
// team chooses from. fillCounterLists gives each planner its own copy of the twenty lists, and
// applyStrategyWeights then scales that copy, so it has to run after the fill. For a given enemy,
// counterListFor selects or merges lists, filteredCounterList and chooseCounterTypes set
// unsuitable entries to weight 0, and PickWeightedType can draw from such a list. The strategy
// number also decides the clan and the mine percentage, and it indexes both the names here and the
// factor tables below.
const char* const gStrategyNames[kStrategyCount] = {
    "random",     "defensive",  "missiles",  "air",           "sea",
    "scout horde", "tank horde", "fast attack", "combined arms", "espionage",
};

// A type that cannot be built in this game becomes an entry of no type with weight 0. It still
// takes a place in its list but adds nothing to the sum, so a draw passes over it.
TypeWeight::TypeWeight(int32_t unitType, int16_t typeWeight) : type(unitType), weight(typeWeight) {
    if (!IsUnitTypeBuildable(unitType)) {
        type = kNoUnitType;
        weight = 0;
    }
}

// Draws a type with a chance proportional to its weight. An empty list, or one whose weights are
// all 0, gives kNoUnitType, so callers must be ready for no choice.
int32_t PickWeightedType(const TypeWeightList& list, RandomStream& random) {
    int32_t sum = 0;
    for (int i = 0; i < list.count(); ++i) sum += list.at(i).weight;
    if (sum <= 0) return kNoUnitType;
    // Scales a draw from 0..32767 to 1..sum; the product is taken in 64 bits so that a large sum
    // cannot overflow. With weights 2, 1, 1 and a draw of 16384, r is 16384 * 4 / 32768 + 1 = 3;
    // taking off 2 leaves 1, taking off 1 leaves 0, and the second entry is chosen. Starting at 1
    // keeps a leading entry of weight 0 from being picked.
    int64_t r = int64_t(random.next()) * sum / 32768 + 1;
    for (int i = 0; i < list.count(); ++i) {
        r -= list.at(i).weight;
        if (r <= 0) return list.at(i).type;
    }
    return kNoUnitType;
}

// Gives the weight of the first entry of the type only, and 0 both for a missing type and for one
// whose weight was set to 0.
int16_t WeightOfType(const TypeWeightList& list, int32_t unitType) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.at(i).type == unitType) return list.at(i).weight;
    }
    return 0;
}

// Adds the weights type by type, so a type already in the target is raised rather than listed
// again. Merging tank 2 and scout 1 into a list with tank 1 gives tank 3 and scout 1; merging a
// list into itself doubles its weights.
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
            // A new type starts at weight 0 so that the addition below serves old and new entries
            // alike. If the append fails, that element is left out and the merge goes on.
            if (!into.append(TypeWeight(element.type, 0))) continue;
            found = into.count() - 1;
        }
        // The sum is formed in 32 bits and clamped, since repeated merges could otherwise wrap a
        // 16-bit weight round to a negative one.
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

// Human and alien types stand side by side in these tables; what the game forbids drops out when a
// list is built, and what the team cannot produce can be filtered later. Weights count only
// relative to their list: if every type is buildable, this one sums to 24 below difficulty 3, so
// kSpawn has 4 chances in 24, and to 26 from difficulty 3, when kInfiltrator joins.
constexpr CounterEntry kCounterTurretEntries[] = {{kInfiltrator, 2, 3}, {kTank, 1, 0}, {kAssaultGun, 1, 0}, {kRocketLauncher, 1, 0}, {kMissileCrawler, 2, 0}, {kGunboat, 1, 0}, {kMissileCruiser, 2, 0}, {kGroundAttackPlane, 2, 0}, {kShockTank, 1, 0}, {kLightningCannon, 1, 0}, {kStasisProjector, 1, 0}, {kSpawn, 4, 0}, {kBiobombCrawler, 2, 0}, {kAlienGunboat, 1, 0}, {kBiobombShip, 2, 0}, {kAlienGroundAttackPlane, 2, 0}};
constexpr CounterEntry kCounterScoutEntries[] = {{kInfiltrator, 1, 3}, {kPsiSpawn, 1, 3}, {kEwPod, 1, 3}, {kArtilleryTurret, 1, 2}, {kMissileTurret, 1, 2}, {kBiobombPod, 1, 2}, {kGunTurret, 1, 1}, {kGunPod, 1, 1}, {kSubmarine, 1, 2}, {kAlienSubmarine, 1, 2}, {kScout, 2, 0}, {kTank, 1, 0}, {kAssaultGun, 2, 0}, {kRocketLauncher, 1, 0}, {kMissileCrawler, 2, 0}, {kGunboat, 2, 0}, {kMissileCruiser, 2, 0}, {kGroundAttackPlane, 3, 0}, {kAlienScout, 2, 0}, {kShockTank, 1, 0}, {kLightningCannon, 2, 0}, {kStasisProjector, 1, 0}, {kBiobombCrawler, 2, 0}, {kAlienGunboat, 2, 0}, {kBiobombShip, 2, 0}, {kAlienGroundAttackPlane, 3, 0}};
constexpr CounterEntry kCounterTankEntries[] = {{kGunTurret, 1, 1}, {kGunPod, 1, 1}, {kMissileTurret, 1, 2}, {kBiobombPod, 1, 2}, {kInfiltrator, 1, 3}, {kPsiSpawn, 1, 3}, {kEwPod, 1, 3}, {kTank, 2, 0}, {kAssaultGun, 1, 0}, {kRocketLauncher, 1, 0}, {kMissileCrawler, 2, 0}, {kGunboat, 2, 0}, {kMissileCruiser, 2, 0}, {kGroundAttackPlane, 3, 0}, {kSpawn, 4, 0}, {kShockTank, 2, 0}, {kLightningCannon, 1, 0}, {kStasisProjector, 1, 0}, {kBiobombCrawler, 2, 0}, {kAlienGunboat, 2, 0}, {kBiobombShip, 2, 0}, {kAlienGroundAttackPlane, 3, 0}};
constexpr CounterEntry kCounterAssaultGunEntries[] = {{kInfiltrator, 1, 3}, {kPsiSpawn, 1, 3}, {kEwPod, 1, 3}, {kMissileTurret, 1, 2}, {kBiobombPod, 1, 2}, {kGunTurret, 1, 1}, {kGunPod, 1, 1}, {kTank, 2, 0}, {kAssaultGun, 1, 0}, {kRocketLauncher, 1, 0}, {kMissileCrawler, 2, 0}, {kGunboat, 2, 0}, {kMissileCruiser, 2, 0}, {kGroundAttackPlane, 3, 0}, {kShockTank, 2, 0}, {kLightningCannon, 1, 0}, {kStasisProjector, 1, 0}, {kBiobombCrawler, 2, 0}, {kAlienGunboat, 2, 0}, {kBiobombShip, 2, 0}, {kAlienGroundAttackPlane, 3, 0}};
constexpr CounterEntry kCounterCrawlerEntries[] = {{kInfiltrator, 1, 3}, {kPsiSpawn, 1, 3}, {kMissileTurret, 1, 2}, {kBiobombPod, 1, 2}, {kTank, 1, 0}, {kAssaultGun, 1, 0}, {kRocketLauncher, 1, 0}, {kMissileCrawler, 2, 0}, {kGunboat, 1, 0}, {kMissileCruiser, 2, 0}, {kGroundAttackPlane, 3, 0}, {kShockTank, 1, 0}, {kLightningCannon, 1, 0}, {kStasisProjector, 1, 0}, {kBiobombCrawler, 2, 0}, {kAlienGunboat, 1, 0}, {kBiobombShip, 2, 0}, {kAlienGroundAttackPlane, 3, 0}};
constexpr CounterEntry kCounterAntiAirEntries[] = {{kInfiltrator, 2, 3}, {kPsiSpawn, 2, 3}, {kMissileTurret, 1, 2}, {kBiobombPod, 1, 2}, {kGunTurret, 1, 1}, {kGunPod, 1, 1}, {kScout, 1, 0}, {kTank, 1, 0}, {kAssaultGun, 1, 0}, {kRocketLauncher, 1, 0}, {kMissileCrawler, 1, 0}, {kGunboat, 1, 0}, {kMissileCruiser, 1, 0}, {kSpawn, 4, 0}, {kAlienScout, 1, 0}, {kShockTank, 1, 0}, {kLightningCannon, 1, 0}, {kStasisProjector, 1, 0}, {kBiobombCrawler, 1, 0}, {kAlienGunboat, 1, 0}, {kBiobombShip, 1, 0}};
constexpr CounterEntry kCounterFighterEntries[] = {{kAntiAircraftTurret, 3, 2}, {kAntiAirPod, 3, 2}, {kMobileAntiAircraft, 3, 0}, {kEscort, 3, 0}, {kFighter, 1, 0}, {kAlienMobileAntiAircraft, 3, 0}, {kAlienEscort, 3, 0}, {kAlienFighter, 3, 0}};
constexpr CounterEntry kCounterAttackPlaneEntries[] = {{kAntiAircraftTurret, 1, 2}, {kAntiAirPod, 1, 2}, {kMobileAntiAircraft, 1, 0}, {kEscort, 1, 0}, {kFighter, 3, 0}, {kAlienMobileAntiAircraft, 1, 0}, {kAlienEscort, 1, 0}, {kAlienFighter, 3, 0}};
// No enemy type leads to this list: its row in kCounterTables names none, so CounterListIndexFor
// never returns it. It is still built, copied and scaled like its neighbours.
constexpr CounterEntry kCounterAirSpareEntries[] = {{kAntiAircraftTurret, 1, 2}, {kAntiAirPod, 1, 2}, {kMobileAntiAircraft, 1, 0}, {kEscort, 1, 0}, {kFighter, 1, 0}, {kAlienMobileAntiAircraft, 1, 0}, {kAlienEscort, 1, 0}, {kAlienFighter, 1, 0}};
constexpr CounterEntry kCounterEscortEntries[] = {{kArtilleryTurret, 1, 2}, {kMissileTurret, 1, 2}, {kSubmarine, 1, 2}, {kBiobombPod, 1, 2}, {kAlienSubmarine, 1, 2}, {kAssaultGun, 1, 0}, {kRocketLauncher, 1, 0}, {kMissileCrawler, 1, 0}, {kCorvette, 1, 0}, {kGunboat, 1, 0}, {kMissileCruiser, 1, 0}, {kLightningCannon, 1, 0}, {kStasisProjector, 1, 0}, {kBiobombCrawler, 1, 0}, {kAlienCorvette, 1, 0}, {kAlienGunboat, 1, 0}, {kBiobombShip, 1, 0}};
constexpr CounterEntry kCounterCorvetteEntries[] = {{kArtilleryTurret, 1, 2}, {kMissileTurret, 1, 2}, {kBiobombPod, 1, 2}, {kAssaultGun, 1, 0}, {kRocketLauncher, 1, 0}, {kMissileCrawler, 1, 0}, {kCorvette, 1, 0}, {kGunboat, 2, 0}, {kMissileCruiser, 2, 0}, {kGroundAttackPlane, 3, 0}, {kLightningCannon, 1, 0}, {kStasisProjector, 1, 0}, {kBiobombCrawler, 1, 0}, {kAlienCorvette, 1, 0}, {kAlienGunboat, 2, 0}, {kBiobombShip, 2, 0}, {kAlienGroundAttackPlane, 3, 0}};
// With so few answers, a team that can field neither corvette may be left with weights of 0 only,
// and a draw then gives no type.
constexpr CounterEntry kCounterSubmarineEntries[] = {{kCorvette, 1, 0}, {kAlienCorvette, 1, 0}};
constexpr CounterEntry kCounterGunboatEntries[] = {{kSubmarine, 3, 2}, {kMissileTurret, 1, 2}, {kAlienSubmarine, 3, 2}, {kBiobombPod, 1, 2}, {kAssaultGun, 1, 0}, {kRocketLauncher, 1, 0}, {kMissileCrawler, 1, 0}, {kCorvette, 1, 0}, {kGunboat, 2, 0}, {kMissileCruiser, 1, 0}, {kGroundAttackPlane, 3, 0}, {kLightningCannon, 1, 0}, {kStasisProjector, 1, 0}, {kBiobombCrawler, 1, 0}, {kAlienCorvette, 1, 0}, {kAlienGunboat, 2, 0}, {kBiobombShip, 1, 0}, {kAlienGroundAttackPlane, 3, 0}};
constexpr CounterEntry kCounterCruiserEntries[] = {{kMissileTurret, 1, 2}, {kBiobombPod, 1, 2}, {kMissileCrawler, 1, 0}, {kCorvette, 1, 0}, {kGunboat, 1, 0}, {kBiobombCrawler, 1, 0}, {kAlienCorvette, 1, 0}, {kAlienGunboat, 1, 0}, {kSubmarine, 3, 2}, {kAlienSubmarine, 3, 2}, {kMissileCruiser, 1, 0}, {kGroundAttackPlane, 3, 0}, {kBiobombShip, 1, 0}, {kAlienGroundAttackPlane, 3, 0}};
constexpr CounterEntry kCounterSeaTransportEntries[] = {{kGunTurret, 1, 1}, {kGunPod, 1, 1}, {kArtilleryTurret, 1, 2}, {kMissileTurret, 1, 2}, {kSubmarine, 1, 2}, {kBiobombPod, 1, 2}, {kAlienSubmarine, 1, 2}, {kScout, 1, 0}, {kTank, 1, 0}, {kAssaultGun, 1, 0}, {kRocketLauncher, 1, 0}, {kMissileCrawler, 1, 0}, {kMobileAntiAircraft, 1, 0}, {kCorvette, 1, 0}, {kGunboat, 1, 0}, {kMissileCruiser, 1, 0}, {kGroundAttackPlane, 1, 0}, {kAlienScout, 1, 0}, {kShockTank, 1, 0}, {kLightningCannon, 1, 0}, {kStasisProjector, 1, 0}, {kBiobombCrawler, 1, 0}, {kAlienMobileAntiAircraft, 1, 0}, {kAlienCorvette, 1, 0}, {kAlienGunboat, 1, 0}, {kBiobombShip, 1, 0}, {kAlienGroundAttackPlane, 1, 0}};
constexpr CounterEntry kCounterInfiltratorEntries[] = {{kInfantry, 1, 0}, {kSpawn, 4, 0}};
constexpr CounterEntry kCounterInfantryEntries[] = {{kMissileTurret, 1, 2}, {kBiobombPod, 1, 2}, {kGunTurret, 1, 1}, {kGunPod, 1, 1}, {kTank, 1, 0}, {kAssaultGun, 1, 0}, {kRocketLauncher, 1, 0}, {kMissileCrawler, 1, 0}, {kMobileAntiAircraft, 1, 0}, {kInfantry, 1, 0}, {kGunboat, 1, 0}, {kMissileCruiser, 1, 0}, {kGroundAttackPlane, 1, 0}, {kSpawn, 4, 0}, {kShockTank, 1, 0}, {kLightningCannon, 1, 0}, {kStasisProjector, 1, 0}, {kBiobombCrawler, 1, 0}, {kAlienMobileAntiAircraft, 1, 0}, {kSpawn, 4, 0}, {kAlienGunboat, 1, 0}, {kBiobombShip, 1, 0}, {kAlienGroundAttackPlane, 1, 0}};
constexpr CounterEntry kCounterWildlifeEntries[] = {{kInfantry, 1, 0}, {kScout, 1, 0}, {kTank, 1, 0}, {kAssaultGun, 1, 0}, {kRocketLauncher, 1, 0}, {kMissileCrawler, 1, 0}, {kGunboat, 1, 0}, {kMissileCruiser, 1, 0}, {kGroundAttackPlane, 1, 0}, {kSpawn, 4, 0}, {kIncubator, 1, 0}, {kAlienScout, 1, 0}, {kShockTank, 1, 0}, {kLightningCannon, 1, 0}, {kStasisProjector, 1, 0}, {kBiobombCrawler, 1, 0}, {kAlienGunboat, 1, 0}, {kBiobombShip, 1, 0}, {kAlienGroundAttackPlane, 1, 0}};
constexpr CounterEntry kCounterEenokEntries[] = {{kInfantry, 1, 0}, {kScout, 1, 0}, {kTank, 1, 0}, {kAssaultGun, 1, 0}, {kRocketLauncher, 1, 0}, {kMissileCrawler, 1, 0}, {kGunboat, 1, 0}, {kMissileCruiser, 1, 0}, {kGroundAttackPlane, 1, 0}, {kIncubator, 1, 0}};
// The fallback list: besides the mines named in its row, it answers every enemy type that no row
// names.
constexpr CounterEntry kCounterOtherEntries[] = {{kInfiltrator, 1, 3}, {kInfantry, 1, 3}, {kPsiSpawn, 1, 3}, {kScout, 1, 0}, {kTank, 1, 0}, {kAssaultGun, 1, 0}, {kRocketLauncher, 1, 0}, {kMissileCrawler, 1, 0}, {kGunboat, 1, 0}, {kMissileCruiser, 1, 0}, {kGroundAttackPlane, 1, 0}, {kSpawn, 4, 0}, {kAlienScout, 1, 0}, {kShockTank, 1, 0}, {kLightningCannon, 1, 0}, {kStasisProjector, 1, 0}, {kBiobombCrawler, 1, 0}, {kAlienGunboat, 1, 0}, {kBiobombShip, 1, 0}, {kAlienGroundAttackPlane, 1, 0}};

/** A fixed list and the enemy types it answers. */
struct CounterTable {
    const CounterEntry* entries;
    int count;
    // Only the first enemyCount places are meaningful; the rest are zero filler and must not be
    // compared with a type. A row can name at most six enemies.
    int16_t enemies[6];
    int enemyCount;
};

/** The most entries a fixed list has. */
constexpr int kLongestCounterTable = 32;

template <size_t N>
constexpr CounterTable table(const CounterEntry (&entries)[N], std::initializer_list<int16_t> enemies) {
    // MakeCounterList builds into a stack buffer of kLongestCounterTable elements without checking
    // the space again, so a longer table has to be stopped here, at compile time. Raise the
    // constant when a table outgrows it.
    static_assert(N <= kLongestCounterTable, "a list is built in a buffer of the longest");
    CounterTable result{entries, int(N), {}, 0};
    for (int16_t enemy : enemies) result.enemies[result.enemyCount++] = enemy;
    return result;
}

// The row number is the list number, so the rows must keep the order of the kCounter indices and
// of kListMembers. A row moved in one place alone would put one list's entries into another list's
// member.
const CounterTable kCounterTables[kCounterListCount] = {
    table(kCounterTurretEntries, {kGunTurret, kArtilleryTurret, kMissileTurret, kGunPod, kBiobombPod}),
    table(kCounterScoutEntries, {kScout, kAlienScout}),
    table(kCounterTankEntries, {kTank, kShockTank}),
    table(kCounterAssaultGunEntries, {kAssaultGun, kRocketLauncher, kLightningCannon, kStasisProjector}),
    table(kCounterCrawlerEntries, {kMissileCrawler, kBiobombCrawler}),
    table(kCounterAntiAirEntries, {kAntiAircraftTurret, kMobileAntiAircraft, kAntiAirPod, kAlienMobileAntiAircraft}),
    table(kCounterFighterEntries, {kFighter, kAirTransport, kAwacs, kAlienFighter, kAlienAirTransport, kAlienAwacs}),
    table(kCounterAttackPlaneEntries, {kGroundAttackPlane, kAlienGroundAttackPlane}),
    table(kCounterAirSpareEntries, {}),
    table(kCounterEscortEntries, {kEscort, kAlienEscort}),
    table(kCounterCorvetteEntries, {kCorvette, kAlienCorvette}),
    table(kCounterSubmarineEntries, {kSubmarine, kAlienSubmarine}),
    table(kCounterGunboatEntries, {kGunboat, kAlienGunboat}),
    table(kCounterCruiserEntries, {kMissileCruiser, kBiobombShip}),
    table(kCounterSeaTransportEntries, {kSeaTransport, kAlienSeaTransport}),
    table(kCounterInfiltratorEntries, {kInfiltrator, kPsiSpawn}),
    table(kCounterInfantryEntries, {kInfantry, kSpawn}),
    table(kCounterWildlifeEntries, {kKnib, kHopperSeal, kSnowDevil}),
    table(kCounterEenokEntries, {kEenok, kBabyEenok}),
    table(kCounterOtherEntries, {kLandMine, kSeaMine}),
};

}  // namespace

// Builds one list afresh for a difficulty, without any strategy's scaling. An index outside the
// table gives an empty list.
TypeWeightList MakeCounterList(int index, int32_t difficulty) {
    TypeWeightList list;
    if (index < 0 || index >= kCounterListCount) return list;
    const CounterTable& fixed = kCounterTables[index];
    // The elements of this game (a type it forbids kept as none), appended at once: every
    // planner reset builds twenty lists.
    alignas(TypeWeight) unsigned char storage[kLongestCounterTable * sizeof(TypeWeight)];
    // The buffer is raw bytes, so elements are constructed in place only for entries that are let
    // in, and only the first count of them may be read.
    auto* elements = reinterpret_cast<TypeWeight*>(storage);
    int count = 0;
    for (int i = 0; i < fixed.count; ++i) {
        const CounterEntry& entry = fixed.entries[i];
        // At difficulty 2, entries with a minimum of 0, 1 or 2 enter and those with 3 stay out.
        // The TypeWeight constructor then blanks a type that cannot be built, so such an entry
        // still counts towards the list's length.
        if (difficulty >= entry.minDifficulty) new (&elements[count++]) TypeWeight(entry.type, entry.weight);
    }
    list.appendAll(elements, count);
    return list;
}

// Rows are searched in order and the first one naming the type wins, so an enemy type should stand
// in one row only.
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
// Maps a list number to the planner's member that holds it, which lets the loops below treat the
// named members as an array. The order must match kCounterTables.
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
    // Multiplies the weight, so it shifts the type's share of a draw and does not fix that share.
    // A type that a list lacks is not added by its factor.
    int16_t factor;
};
constexpr TypeFactor kDefensiveFactors[] = {{kGunTurret, 3}, {kMissileTurret, 3}, {kAntiAircraftTurret, 3}, {kGunPod, 3}, {kBiobombPod, 3}, {kAntiAirPod, 3}};
constexpr TypeFactor kMissileFactors[] = {{kMissileCrawler, 5}, {kMissileCruiser, 5}, {kBiobombCrawler, 5}, {kBiobombShip, 5}};
constexpr TypeFactor kAirFactors[] = {{kFighter, 5}, {kGroundAttackPlane, 5}, {kAlienFighter, 5}, {kAlienGroundAttackPlane, 5}};
constexpr TypeFactor kSeaFactors[] = {{kEscort, 2}, {kCorvette, 2}, {kSubmarine, 2}, {kGunboat, 2}, {kMissileCruiser, 2},
                                      {kAlienEscort, 2}, {kAlienCorvette, 2}, {kAlienSubmarine, 2}, {kAlienGunboat, 2}, {kBiobombShip, 2}};
constexpr TypeFactor kScoutHordeFactors[] = {{kScout, 10}, {kAlienScout, 10}};
constexpr TypeFactor kTankHordeFactors[] = {{kTank, 10}, {kShockTank, 10}};
constexpr TypeFactor kFastAttackFactors[] = {{kAssaultGun, 3}, {kGroundAttackPlane, 2}, {kMobileAntiAircraft, 2}, {kCorvette, 2}, {kEscort, 2},
                                             {kLightningCannon, 3}, {kAlienGroundAttackPlane, 2}, {kAlienMobileAntiAircraft, 2}, {kAlienCorvette, 2}, {kAlienEscort, 2}};
constexpr TypeFactor kCombinedArmsFactors[] = {{kTank, 5}, {kMissileCrawler, 5}, {kShockTank, 5}, {kBiobombCrawler, 5}};
constexpr TypeFactor kEspionageFactors[] = {{kSubmarine, 4}, {kInfiltrator, 4}, {kMissileCrawler, 2}, {kMissileCruiser, 2}, {kAlienSubmarine, 4}, {kPsiSpawn, 4}, {kBiobombCrawler, 2}, {kBiobombShip, 2}};

struct StrategyFactors {
    const TypeFactor* factors;
    int count;
};
template <size_t N>
constexpr StrategyFactors factors(const TypeFactor (&list)[N]) {
    return {list, int(N)};
}
// Indexed by the strategy number, in the order of gStrategyNames. The random strategy has no
// factors, as it stands for no particular leaning.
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
// These four lists have no scouts in their tables, so the horde's factor of 10 would find nothing
// to scale there. Added first, the weights 1 and 2 become 10 and 20.
constexpr AddedElement kScoutHordeElements[] = {
    {kCounterTank, kScout, 1}, {kCounterAssaultGun, kScout, 2}, {kCounterTurret, kScout, 1}, {kCounterCrawler, kScout, 1},
    {kCounterTank, kAlienScout, 1}, {kCounterAssaultGun, kAlienScout, 2}, {kCounterTurret, kAlienScout, 1}, {kCounterCrawler, kAlienScout, 1},
};

/** The type whose list is list 20 (a type no row names). */
constexpr int32_t kUnlistedType = kStorageUnit;
constexpr uint16_t kStatusDisabledBit = 0x2;

}  // namespace

namespace {

/** The twenty lists as MakeCounterList last built them, with what they depend on: the
 *  difficulty and the types this game forbids. Main thread only. */
struct BuiltCounterLists {
    // Starts false so that the first fill builds the lists even when the difficulty and the
    // forbidden types happen to equal the zeros stored here.
    bool valid = false;
    int32_t difficulty = 0;
    // A snapshot of gForbiddenUnitTypes at the last build; the entries blanked by the TypeWeight
    // constructor depend on it.
    uint32_t forbidden[kCensusTypeCount] = {};
    // Shared by the planners as the unscaled source. Strategy weights must go into a planner's
    // copy, as a change made here would reach each planner filled afterwards.
    TypeWeightList lists[kCounterListCount];
};
BuiltCounterLists gBuiltCounterLists;

}  // namespace

void ComputerPlayer::fillCounterLists(int32_t difficulty) {
    // Every reset of the six planners fills twenty lists: they are built from the tables
    // when the difficulty or the forbidden types changed since the last build, and each
    // planner gets its own copy, appended as the build appended it.
    BuiltCounterLists& built = gBuiltCounterLists;
    // A change in either input makes all twenty lists stale together, so they are rebuilt as a set
    // and the snapshot is taken again before the lists count as valid.
    if (!built.valid || built.difficulty != difficulty ||
        std::memcmp(built.forbidden, gForbiddenUnitTypes, sizeof built.forbidden) != 0) {
        for (int index = 0; index < kCounterListCount; ++index) built.lists[index] = MakeCounterList(index, difficulty);
        built.difficulty = difficulty;
        std::memcpy(built.forbidden, gForbiddenUnitTypes, sizeof built.forbidden);
        built.valid = true;
    }
    for (int index = 0; index < kCounterListCount; ++index) {
        const TypeWeightList& source = built.lists[index];
        TypeWeightList list;
        // An empty list has no element 0 to take the address of, so it is skipped and the planner
        // gets an empty list.
        if (source.count() > 0) list.appendAll(&source.at(0), source.count());
        // Replaces whatever the planner held, including weights scaled by an earlier strategy, so
        // applyStrategyWeights has to follow each fill.
        counterList(index) = list;
    }
}

// An index out of range falls back to the kCounterOther list, so the reference returned is valid
// for any argument.
TypeWeightList& ComputerPlayer::counterList(int index) {
    return this->*kListMembers[index >= 0 && index < kCounterListCount ? index : kCounterOther];
}

// Works in place on the planner's lists and keeps no mark of having run: a second call without a
// new fill would multiply the weights again and append the horde's scouts twice. The random
// strategy and numbers out of range leave the lists as filled.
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
                // With the air strategy, a ground attack plane of weight 3 in the tank list
                // becomes 15, while its neighbours keep their weights. The product is formed in 32
                // bits and clamped to fit the 16-bit weight. The loop goes on after a match, so
                // repeated entries of a type are all scaled.
                const int32_t scaled = int32_t(element.weight) * factor.factor;
                element.weight = int16_t(std::clamp<int32_t>(scaled, INT16_MIN, INT16_MAX));
            }
        }
    }
}

// A known enemy type gives its one list. kNoUnitType asks for a general mix: a base of anti-air,
// attack plane and submarine counters, present even when no enemy is known, plus the lists for the
// enemies known so far.
TypeWeightList ComputerPlayer::counterListFor(int32_t enemyType) {
    if (enemyType != kNoUnitType) return counterList(CounterListIndexFor(enemyType));
    TypeWeightList merged;
    MergeTypeWeights(merged, counterAntiAir);
    MergeTypeWeights(merged, counterAttackPlane);
    MergeTypeWeights(merged, counterSubmarine);
    if (gSettings.getInt(kSettingOpponent) > 2) MergeTypeWeights(merged, counterInfiltrator);
    for (ListNode* node = knownEnemies.head(); node; node = node->nextNode()) {
        // Merged once per unit and not once per type, so the mix follows the enemy's numbers: five
        // known tanks add the tank list five times, and its kTank weight of 2 contributes 10.
        MergeTypeWeights(merged, counterList(CounterListIndexFor(node->item.as<UNITINFO>()->unit_type)));
    }
    return merged;
}

TypeWeightList ComputerPlayer::filteredCounterList(int32_t enemyType, int flags) {
    // Copied before any weight is changed, because the planner's own lists must keep their weights
    // for later calls.
    TypeWeightList list(counterListFor(enemyType), true);
    const UnitCensus& census = gUnitCensus[team];
    for (int i = 0; i < list.count(); ++i) {
        TypeWeight& element = list.at(i);
        // Blanked entries have no valid type and must be passed over before the type is used as an
        // index into gUnitTypes.
        if (!IsValidUnitType(element.type)) continue;
        if ((flags & kCounterNoStructures) && (gUnitTypes[element.type].flags & kStationary)) element.weight = 0;
        // The comparison with kCensusTypeCount guards the index into producible; a type beyond it
        // keeps its weight. Rejected entries stay in the list with weight 0, which is enough to
        // keep PickWeightedType from choosing them.
        if ((flags & kCounterProducibleOnly) && element.type < kCensusTypeCount && !census.producible[element.type]) {
            element.weight = 0;
        }
    }
    return list;
}

// Narrows the counters to one particular enemy unit: first by its type and the flags, then by its
// state and the terrain around it. The result may hold only weights of 0, and without an enemy it
// is empty.
TypeWeightList ComputerPlayer::chooseCounterTypes(const UNITINFO* enemy, int flags) {
    if (!enemy) return TypeWeightList();
    TypeWeightList list = filteredCounterList(enemy->unit_type, flags);
    const int32_t difficulty = gSettings.getInt(kSettingOpponent);
    if (enemy->team == kAlienTeam && (enemy->status & kStatusDisabledBit)) {
        const UnitCensus& census = gUnitCensus[team];
        // Against a disabled alien unit the usual list is dropped. Above difficulty 2, a team that
        // has or can produce an infiltrator gets that type alone; otherwise kUnlistedType, which
        // no row names, leads to the kCounterOther list.
        if ((census.producible[kInfiltrator] || census.count[kInfiltrator] > 0) && difficulty > 2) {
            list = TypeWeightList();
            list.append(TypeWeight(kInfiltrator, 1));
        } else {
            list = filteredCounterList(kUnlistedType, flags);
        }
    }
    if (enemy->flags & kStationary) {
        // A building covers 2 by 2 squares from its grid position, so each of them is tested; one
        // water square is enough. Squares off the map are left out before their terrain is read.
        const int size = (enemy->flags & kBuilding) ? 2 : 1;
        bool water = false;
        for (int dx = 0; dx < size; ++dx) {
            for (int dy = 0; dy < size; ++dy) {
                const int x = enemy->grid_x + dx, y = enemy->grid_y + dy;
                if (IsOnMap(x, y) && GetEffectiveTerrain(x, y) == kTerrainWater) water = true;
            }
        }
        if (water) {
            // Appended after filteredCounterList has run, so the flags do not act on these two
            // entries, though the range test below does. If the list already has a corvette, the
            // two entries add up in a draw.
            list.append(TypeWeight(kCorvette, 1));
            if (difficulty > 1) list.append(TypeWeight(kSubmarine, 1));
        }
    }
    for (int i = 0; i < list.count(); ++i) {
        TypeWeight& element = list.at(i);
        if (!IsValidUnitType(element.type)) continue;
        const uint8_t mask = gUnitTypes[element.type].terrainMask;
        // Only types bound to land alone or water alone are tested for range; types with another
        // mask keep their weight.
        if (mask != kTerrainLand && mask != kTerrainWater) continue;
        const UnitValues* values = GetUnitValues(gTeams[team], element.type);
        // Without values for the type the range counts as 0, which leaves no more than the enemy's
        // own position to be searched.
        const int16_t range = values ? values->range : 0;
        bool reachable = false;
        SquareDiscIterator disc;
        for (bool more = disc.start(enemy->grid_x, enemy->grid_y, range); more && !reachable; more = disc.next()) {
            // One square of the type's own terrain within its range of the enemy is enough. A
            // water-only type with range 5 drops to weight 0 when no water lies within 5 of the
            // target. Whether a route leads to that square is not examined.
            if (GetEffectiveTerrain(disc.x, disc.y) == mask) reachable = true;
        }
        if (!reachable) element.weight = 0;
    }
    return list;
}

void ComputerPlayer::chooseClan() {
    // One draw in seven gives clan 8, and the other six give the strategy's usual clan.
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
            // Gives clan 3, 4 or 5. Together with the draw before it, clan 8 comes up in 1 of 7
            // cases and each of these three in 2 of 7.
            if (clan != 8) clan = int16_t(3 + random().below(3));
            break;
        case kStrategyEspionage: clan = orEight(3); break;
        // Without a strategy that sets a clan, the function leaves early so that the clan, its
        // setting and the team's catalogue stay as they are.
        default: return;
    }
    // The teams' clan settings are addressed by adding the team number to the red team's, so they
    // must lie in team order. The setting is written before InitTeamCatalogue so that the new clan
    // is already in place when the catalogue is set up.
    gSettings.setInt(kSettingRedTeamClan + team, clan);
    InitTeamCatalogue(team);
}

// Returns 0, without drawing a random number, below difficulty 2 and for the random strategy or
// one out of range.
int16_t ComputerPlayer::chooseMinePercent() {
    if (gSettings.getInt(kSettingOpponent) < 2 || strategy < 1 || strategy > 9) return 0;
    auto field = [this](int chancesBelow) -> int16_t {
        // The draw is 1..100 and must be less than chancesBelow, so 50 lets 49 cases in 100
        // through and 25 lets 24 through.
        if (random().below(100) + 1 >= chancesBelow) return 0;
        const int32_t c = random().below(5);
        const int32_t e = random().below(5);
        // Two draws of 0..4 give multiples of 6 from 0 to 48, with 24 the likeliest. Both draws
        // can be 0, so passing the first test does not ensure a value above 0.
        return int16_t((c + e) * 6);
    };
    switch (strategy) {
        case kStrategyDefensive: {
            const int32_t a = random().below(7);
            const int32_t b = random().below(7);
            // No chance test comes first here. Two draws of 0..6 give multiples of 12 from 0 to
            // 144, with 72 the likeliest; draws of 2 and 3 give 60.
            return int16_t((a + b) * 12);
        }
        case kStrategyScoutHorde:
        case kStrategyTankHorde: return 0;
        case kStrategyAir:
        case kStrategySea: return field(50);
        // Missiles, fast attack, combined arms and espionage end here, with about half the chance
        // of the air and sea strategies but the same spread of values.
        default: return field(25);
    }
}
