/** @file reservetasks.h The reserve tasks a computer team keeps beside its first base manager:
 *  the attack reserve collects free armed units and hands each at once to the nearest task
 *  that wants it, and keeps idle factories and constructors busy with requests; the defence
 *  reserve holds defenders in eight categories and, at each turn end, requests units so that
 *  each category's strength matches the target team's forces. Units neither reserve can use
 *  join the nearest attack or go home. Made by the planner (findBaseManager). Main thread
 *  only. */
#pragma once
#include <cstdint>

#include "ai/strategy.h"
#include "ai/task.h"
#include "core/arrays.h"
#include "core/smartobject.h"

class TaskObtainUnits;
class UNITINFO;

/** Makes the defence reserve at the square and adds it to the task manager; the task. */
Task* NewDefenseReserveTask(int16_t team, int16_t x, int16_t y);
/** Makes the attack reserve at the square and adds it to the task manager; the task. */
Task* NewAttackReserveTask(int16_t team, int16_t x, int16_t y);

/** The reserve that passes free armed units on and keeps factories and constructors busy. */
class TaskAttackReserve : public Task {
public:
    static constexpr int16_t kPriority = 8960;
    /** A factory needs more than this much stored material (in 1/1280 units) for a request. */
    static constexpr int32_t kFactoryMaterial = 12800;
    TaskAttackReserve(int16_t team, TaskSquare square);
    ~TaskAttackReserve() override = default;

    bool wantsUnit(UNITINFO* unit) override;
    int16_t getMemoryUse() override;
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskAttackReserve; }
    /** An armed unit goes on to the nearest task that wants it (or stays); an idle factory
     *  or land constructor gets a request of a type drawn from the counter lists. */
    void addUnit(UNITINFO* unit) override;
    void endTurn() override;
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** The request for the factory's next unit; the type asked for, or -1. */
    int32_t requestForFactory(UNITINFO* factory);
    /** The request for a structure the constructor (or a factory it builds) should make;
     *  the type asked for, or -1. */
    int32_t requestForConstructor(UNITINFO* constructor);

    SmartList units;
    TaskSquare reserveSquare;
    /** The cost of the types requested, less the cost of the units that left. */
    int16_t reserveValue = 0;
};

/** One role of the defence reserve. */
class DefenseCategory {
public:
    /** An element of the weighted types. */
#pragma pack(push, 1)
    struct Weighted {
        int32_t type;
        int16_t weight;
    };
#pragma pack(pop)
    static constexpr int16_t kGrowStep = 5;

    /** Whether the category lists the type among its weighted types. */
    bool holdsType(int32_t unitType) const;
    /** Requests units until the cost held and requested reaches the wanted cost: types the
     *  game ends too soon for, immobile types and types without a free builder are not
     *  drawn; freeBuilders counts free builders by type and is spent as types are drawn. */
    void planRequests(int32_t wanted, TaskObtainUnits* request, int16_t* freeBuilders, RandomStream& random, int team);
    /** The summed cost of the requested types for the team. */
    int32_t requestedCost(int team) const;

    SmartList units;
    SmartArray weightedTypes{kGrowStep, sizeof(Weighted)};
    SmartArray requestedTypes{kGrowStep, sizeof(int32_t)};
    int16_t costHeld = 0;
    int16_t costWanted = 1;
};

/** The reserve of defenders. */
class TaskDefenseReserve : public Task {
public:
    static constexpr int16_t kPriority = 8704;
    static constexpr int kCategoryCount = 8;
    /** Categories by role. */
    enum Category : int {
        kLandDirect = 0,
        kLandArtillery = 1,
        kLandAntiAir = 2,
        kAgents = 3,
        kSubmarines = 4,
        kSeaSurface = 5,
        kSeaArtillery = 6,
        kSeaAntiAir = 7,
    };
    /** The categories' types for the team's strategy, each only where it may be built. */
    TaskDefenseReserve(int16_t team, TaskSquare square);
    ~TaskDefenseReserve() override = default;

    bool wantsUnit(UNITINFO* unit) override;
    int16_t getMemoryUse() override;
    char* getStatusText(char* buffer) override;
    int getType() override { return kTaskDefenseReserve; }
    void addUnit(UNITINFO* unit) override;
    /** Only queues the turn end: the planning runs once a turn, at its end. */
    void beginTurn() override;
    /** Repairs, then the requests that match each category to the target team's forces. */
    void endTurn() override;
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    /** The first category that would take the unit, or -1. */
    int categoryFor(const UNITINFO* unit) const;

    TaskSquare reserveSquare;
    DefenseCategory categories[kCategoryCount];
};

/** Fills the weighted types of the eight categories for the strategy (types that may not be
 *  built in this game left out). */
void FillDefenseCategories(DefenseCategory (&categories)[TaskDefenseReserve::kCategoryCount], int32_t strategy);

/** The unit joins the nearest attack of its team (JoinNearestAttack), else goes home for the
 *  task. Always true. */
bool JoinAttackOrGoHome(Task* task, UNITINFO* unit, int16_t limit);
/** The unit moves (for the task, to the end of the turn) towards the nearest unit working for
 *  an attack of its team no less urgent than the limit, an advancing attack preferred; false
 *  when no attack was found. */
bool JoinNearestAttack(Task* task, UNITINFO* unit, int16_t limit);
/** The attack the unit works for, found through its move, path and kill tasks; null for a
 *  unit under any other task. */
Task* AttackOfUnit(const UNITINFO* unit);
