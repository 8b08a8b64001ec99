/** @file attacktask.h The attack task (TaskAttack, task type 3): one attack of a computer team
 *  on a group of enemy units, kept by the planner in one of its attack slots. It holds one
 *  kill task (killtask.h) per target, decides turn by turn which targets belong to it and
 *  which land, sea or air units it uses, and moves the force in phases: it waits until the
 *  kill tasks have gathered enough points, gathers at a staging square out of the enemy's
 *  sight, advances behind a leader, searches for a hidden target with a scouting unit (the
 *  spotter), and lets every unit attack from a good square. attacktask.cpp holds the
 *  targets and phases, attackmoves.cpp the leader, the spotter and the units' moves. Called
 *  by the planner, the kill tasks and the task manager. Main thread only. */
#pragma once
#include <cstdint>
#include <functional>

#include "ai/killtask.h"
#include "ai/task.h"
#include "ai/taskmanager.h"
#include "world/unit.h"
#include "core/arrays.h"

class ReachabilityMap;

/** The phases of an attack. */
enum AttackPhase : int32_t {
    ATTACK_INIT = 0,
    ATTACK_WAIT = 1,
    ATTACK_GATHER = 2,
    ATTACK_ADVANCE = 3,
    ATTACK_ADVANCE_TRANSPORT = 4,
    ATTACK_SEARCH = 5,
    ATTACK_BOLD_SEARCH = 6,
    ATTACK_ENGAGE = 7,
};

/** Type-flag masks of the domains an attack uses. */
constexpr uint32_t kAttackAir = 0x40;
constexpr uint32_t kAttackSea = 0x80;
constexpr uint32_t kAttackLand = 0x100;

/** The priority of an attack's support task. */
constexpr int16_t kAttackSupportPriority = 8448;
/** Active kill tasks from which an attack gets a support task. */
constexpr int kAttackSupportKillTasks = 6;

/** The scan an attack needs to see its targets: for air spotters and for surface ones. */
struct NeededScan {
    int16_t air = 0;
    int16_t surface = 0;
};

/** Whether the type is a spotter type, and whether an air one. */
bool IsSpotterType(int32_t unitType);
bool IsAirSpotterType(int32_t unitType);

class TaskAttack : public Task {
public:
    /** An attack of the team on the target at the priority, with one kill task for it. */
    TaskAttack(UNITINFO* target, int16_t team, int16_t basePriority);
    ~TaskAttack() override = default;

    bool wantsUnit(UNITINFO* unit) override;
    int16_t getCautionLevel(UNITINFO* unit) override;
    int16_t getMemoryUse() override;
    int16_t getPriority() override;
    char* getStatusText(char* buffer) override;
    void getBounds(TaskBounds* bounds) override;
    int getType() override { return kTaskAttack; }
    bool isNeeded() override { return killTasks.count() > 0; }
    /** A requested spotter arrived. */
    void addUnit(UNITINFO* unit) override;
    void begin() override;
    void beginTurn() override;
    void childFinished(Task* child) override;
    void endTurn() override;
    /** A nearer spotter replaces the spotter. */
    bool offerUnit(UNITINFO* unit) override;
    /** Orders for the spotter. */
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;

    // Targets and phases (attacktask.cpp).
    /** Reviews the targets: which stay, which join, and whether another attack absorbs this
     *  one. */
    void refreshTargets();
    /** Whether the unit is armed and some target of the attack lies within its reach - 3. */
    bool isNearTargets(const UNITINFO* unit);
    /** Hands every kill task to the other attack. */
    void takeOverTargets(TaskAttack* other);
    /** Ends the attack without telling the kill tasks' parent: support and active kill
     *  tasks finished, the spotter released, the lists emptied, out of the manager. Harmless
     *  when repeated. */
    void abandon();
    /** The first active kill task becomes current (the next one when the leader arrived
     *  and has not moved this turn). */
    void pickCurrentKillTask();
    void updatePhase();
    /** Whether the units in position are strong enough and the force can see the target. */
    bool isReadyToAdvance();
    /** Whether the attack goes by land (else by sea). */
    bool preferLand();
    /** Whether the spotter or a unit of an active kill task has the scan the target needs. */
    bool hasSight();
    /** Whether the current target's team sees a unit of the attack's kill tasks. */
    bool isGroupSeen();
    /** The points the current target and the armed targets near it need; the points all
     *  active kill tasks gathered. */
    int32_t neededPoints();
    int32_t gatheredPoints();

    // Leader, spotter and moves (attackmoves.cpp).
    bool canLead(UNITINFO* unit);
    UNITINFO* chooseLeader();
    /** The square the leader is heading for (packed). */
    uint32_t getLeaderDestination();
    void orderLeader();
    void moveLeader(int16_t caution);
    NeededScan getNeededScan();
    void findSpotter();
    bool takeSpotterOfType(int32_t unitType, int16_t neededScan);
    bool requestSpotterType(int32_t unitType, int16_t neededScan);
    int16_t getBestScan();
    /** Orders for a unit of the attack working under the parent task (a kill task, the
     *  attack or its support task). */
    bool orderUnit(Task* parentTask, UNITINFO* unit);
    /** One step of the unit towards the goal square over low-threat squares. */
    bool stepTowards(Task* parentTask, UNITINFO* unit, uint32_t goal, int16_t caution);
    /** The leader's AI destination becomes a hidden square near the target it can reach. */
    void findStagingSquare(UNITINFO* leader, int16_t caution);
    /** The unit's AI destination becomes a free square near the leader's destination. */
    void findFormationSquare(UNITINFO* unit);
    /** Reminds the leader, the kill tasks' units and the support task's units; true when a
     *  support unit is on the move. */
    bool wakeUnits();

    /** The current kill task, or null. */
    TaskKillUnit* current() const;
    /** The current kill task's target, or null. */
    UNITINFO* currentTarget() const;
    UNITINFO* leaderUnit() const { return leader.as<UNITINFO>(); }
    UNITINFO* spotterUnit() const { return spotter.as<UNITINFO>(); }
    /** Calls visit(unit, killTask) for every recruit of every active kill task; stops when
     *  visit returns true (the result then true). */
    template <class Visit>
    bool forEachRecruit(Visit&& visit);
    /** Whether the unit is the spotter or a recruit of an active kill task. */
    bool hasUnit(const UNITINFO* unit);

    int16_t firstTargetTeam = 0;
    int32_t phase = ATTACK_INIT;
    SmartList killTasks;
    SmartList activeKillTasks;
    SmartPointer currentKillTask;
    SmartPointer supportTask;
    SmartPointer leader;
    SmartPointer leaderTask;
    uint32_t domainMask = kAttackAir | kAttackSea | kAttackLand;
    SmartPointer spotter;
    SmartArray requestedTypes{5, sizeof(int32_t)};
    uint8_t leaderArrived = 0;
    /** The base priority of the last target review. */
    int16_t basePriority = 0;
    /** Set once the attack left the manager (abandon and finish run once). */
    uint8_t ended = 0;
    /** Set once the attack asked for its support task. */
    uint8_t supportAsked = 0;
    /** The turn whose start last reviewed the targets (-1 none yet; not saved, so a loaded
     *  game reviews them at its first turn start). */
    int32_t targetsReviewedTurn = -1;

private:
    /** Ends the attack: the support and active kill tasks finished, the leader and the
     *  spotter let go (the leader released too when asked), the lists emptied, out of the
     *  manager. */
    void windUp(bool releaseLeader);
    /** The target loses its claim by this attack, or gets it. */
    void claim(UNITINFO* target, bool claimed);
    /** Whether this attack claims the target. */
    bool claims(const UNITINFO* target) const;
    /** The spotter lets go of the attack and is released. */
    void releaseSpotter();
    /** The old spotter is released and the unit becomes the spotter. */
    void becomeSpotter(UNITINFO* unit, bool urgentReminder);
};

template <class Visit>
bool TaskAttack::forEachRecruit(Visit&& visit) {
    return WalkList(activeKillTasks, [&](SmartObject* item) {
        TaskKillUnit* kill = static_cast<TaskKillUnit*>(item);
        return WalkList(kill->recruits, [&](SmartObject* unit) { return visit(static_cast<UNITINFO*>(unit), kill); });
    });
}

/** The move call-back of the attack's units: any end of a move asks for the next order. */
void AttackMoveDone(Task* parent, UNITINFO* unit, int code);
/** The square of one step of the unit towards the goal over low-threat squares: the rings
 *  around the goal within half the unit's step distance to it, each square of threat at most
 *  4 that the extra rule does not reject, no zone reserves, the unit can reach and may stand
 *  on, scored StepDistance(unit, square) / 4 + StepDistance(square, goal) / 2; the lowest
 *  score wins, the unit's own square when none scores below half the distance. Packed. */
uint32_t FindLowThreatStep(UNITINFO* unit, uint32_t goal, ReachabilityMap& reach,
                           const std::function<bool(int, int)>& rejects);
/** Whether the unit stands on its AI destination. */
bool IsUnitAtDestination(const UNITINFO* unit);
