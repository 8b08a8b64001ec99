/** @file strategy.h The computer teams' strategies and counter lists: the strategy names, the
 *  weighted unit-type lists that say what a team builds or sends against each kind of enemy
 *  unit (twenty per planner, filled from fixed tables by the difficulty at every reset and
 *  scaled once by the strategy at the first turn), the weighted draw and the merge of such
 *  lists. The planner (planner.h) holds the lists and chooses with them; the attack family
 *  asks it for counter types. Main thread only. */
#pragma once
#include <cstdint>

#include "core/arrays.h"

class RandomStream;

/** Strategies: 0 "random" (resolved at the first turn) and 1-9. */
constexpr int32_t kStrategyCount = 10;
enum StrategyNumber : int32_t {
    kStrategyRandom = 0,
    kStrategyDefensive = 1,
    kStrategyMissiles = 2,
    kStrategyAir = 3,
    kStrategySea = 4,
    kStrategyScoutHorde = 5,
    kStrategyTankHorde = 6,
    kStrategyFastAttack = 7,
    kStrategyCombinedArms = 8,
    kStrategyEspionage = 9,
};
/** The strategies' names by number. */
extern const char* const gStrategyNames[kStrategyCount];

/** No unit type: what a draw from an empty list gives and what a refused type is kept as. */
constexpr int32_t kNoUnitType = -1;

#pragma pack(push, 2)
/** One list element: a unit type and its weight (6 bytes). */
struct TypeWeight {
    /** The element for the type; (-1, 0) when the type may not be built in this game. */
    TypeWeight(int32_t unitType, int16_t typeWeight);
    int32_t type;
    int16_t weight;
};
#pragma pack(pop)
static_assert(sizeof(TypeWeight) == 6, "a list element takes 6 bytes");

/** A list of TypeWeight (grow step 5); copies share the elements unless deep is asked for. */
class TypeWeightList {
public:
    static constexpr int16_t kGrowStep = 5;

    TypeWeightList() : fArray(kGrowStep, sizeof(TypeWeight)) {}
    TypeWeightList(const TypeWeightList& other, bool deep = false) : fArray(other.fArray, deep) {}
    TypeWeightList& operator=(const TypeWeightList& other) = default;

    int16_t count() const { return fArray.count(); }
    TypeWeight& at(int i) const { return fArray.at<TypeWeight>(i); }
    /** Appends the element; false when the list is full. */
    bool append(const TypeWeight& element) { return fArray.append(&element); }
    /** Appends the elements in order, as many appends would; how many fitted. */
    int appendAll(const TypeWeight* elements, int count) { return fArray.appendAll(elements, count); }
    /** Makes the list a new, empty, unshared one. */
    void clear() { *this = TypeWeightList(); }
    /** Whether both share one element array. */
    bool sharesWith(const TypeWeightList& other) const { return fArray.data() == other.fArray.data(); }

private:
    SmartArray fArray;
};

/** A weighted draw: r := draw x sum / 32768 + 1 over the weights' sum (in 32 bits); the
 *  element at which r, less the weights in order, reaches 0 or below. -1 when the sum is 0
 *  or below. One draw from the stream when the sum is positive. */
int32_t PickWeightedType(const TypeWeightList& list, RandomStream& random);
/** The weight of the first element of the type, 0 when there is none. */
int16_t WeightOfType(const TypeWeightList& list, int32_t unitType);
/** Adds each element's weight of from into the first element of its type in into (a new
 *  element made for a type into lacks); a weight stops at 32767. */
void MergeTypeWeights(TypeWeightList& into, const TypeWeightList& from);

/** The counter lists of a planner, in record order. */
enum CounterListIndex : int {
    kCounterTurret = 0,
    kCounterScout,
    kCounterTank,
    kCounterAssaultGun,
    kCounterCrawler,
    kCounterAntiAir,
    kCounterFighter,
    kCounterAttackPlane,
    kCounterAirSpare,
    kCounterEscort,
    kCounterCorvette,
    kCounterSubmarine,
    kCounterGunboat,
    kCounterCruiser,
    kCounterSeaTransport,
    kCounterInfiltrator,
    kCounterInfantry,
    kCounterWildlife,
    kCounterEenok,
    kCounterOther,
    kCounterListCount,
};

/** Flags of the filtered counter lists: no structures; only types the team can produce. */
constexpr int kCounterNoStructures = 1;
constexpr int kCounterProducibleOnly = 2;

/** A fresh list of the index filled from its fixed table for the difficulty. */
TypeWeightList MakeCounterList(int index, int32_t difficulty);
/** The counter list that answers an enemy type (kCounterOther for types no row names). */
int CounterListIndexFor(int32_t enemyType);
