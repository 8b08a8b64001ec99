/** @file killtask.h The kill task (TaskKillUnit, task type 19): the part of an attack that
 *  deals with one enemy unit. It knows how many attack points its target calls for and how
 *  many it may take, holds the units working against the target with the points each
 *  brought, and hands each of them to the parent attack for orders. Also the small rules the
 *  attack family shares: whether an attack is an agent's, the attack points of a unit
 *  against a target, and how urgent a target is. It takes free units good against its
 *  target and requests new ones from production for the points still missing. Called by the
 *  attack task (attacktask.h) and the task manager. Main thread only. */
#pragma once
#include <cstdint>
#include <vector>

#include "ai/strategy.h"
#include "ai/task.h"
#include "core/arrays.h"

class ReachabilityMap;

class TaskKillUnit : public Task {
public:
    /** Against the target for the parent attack (its team), at the priority: an armed
     *  target of a team other than the aliens needs its hits in points and allows twice
     *  that; any other needs 1 point and allows its hits. */
    TaskKillUnit(Task* parentAttack, UNITINFO* target, int16_t basePriority);
    ~TaskKillUnit() override = default;

    bool wantsUnit(UNITINFO* unit) override;
    int16_t getMemoryUse() override { return int16_t(6 * usefulTypes.count() + 4); }
    /** TargetValue of the target plus the base priority; without target the base + 255. */
    int16_t getPriority() override;
    char* getStatusText(char* buffer) override;
    /** The one square where the team last saw the target. */
    void getBounds(TaskBounds* bounds) override;
    int getType() override { return kTaskKillUnit; }
    bool isNeeded() override;
    /** The unit joins with its attack points against the target. */
    void addUnit(UNITINFO* unit) override;
    void beginTurn() override;
    void endTurn() override;
    bool giveOrders(UNITINFO* unit) override;
    void finish() override;
    void unitRemoved(UNITINFO* unit) override;
    void unitDestroyed(UNITINFO* unit) override;

    /** Takes the nearest free units good against the target (within reach of a land
     *  leader) until the points allowed are gathered, once a turn and within the frame
     *  budget (a later turn start goes on), then requests units for the points still
     *  missing; true when it stopped early or requested units. */
    bool recruit();
    /** The unit types the planner would send against the target, weighed 0 outside the
     *  domains the attack may use. */
    void buildUsefulTypes();
    /** Among the list's units of the team that are alive, armed, idle or moving, free (or
     *  held by a less urgent task that lets them go), wanted and, with a reachability map,
     *  on a reachable square: the nearest to the target, if nearer than best (at its
     *  squared distance bestDistance). */
    UNITINFO* findNearestRecruit(const SmartList& list, int32_t& bestDistance, UNITINFO* best, ReachabilityMap* reach);
    /** A finished request: one fewer pending, and recruiting again. */
    void childFinished(Task* child) override;
    /** A normal move-finished reminder for every recruit that can move and works for this
     *  task now. */
    void wakeUnits();
    /** The unit is given back and not wanted again this turn, by any way to the task. */
    void refuse(UNITINFO* unit);
    /** Whether the unit was given back this turn (so it is not taken again until the
     *  next turn). */
    bool hasRefused(const UNITINFO* unit) const;
    /** The target, or null once the task ended. */
    UNITINFO* target() const { return targetUnit.as<UNITINFO>(); }
    /** The target's last known square for the team (packed). */
    uint32_t targetSquare() const;
    /** The points a recruit brought when it joined (0 for a unit that is none). */
    int16_t joinedPoints(const UNITINFO* unit) const;

    int16_t pendingRequests = 0;
    SmartPointer targetUnit;
    SmartList recruits;
    int16_t pointsNeeded = 1;
    int16_t pointsGathered = 0;
    int16_t pointsMax = 0;
    /** The units given back in turn refusedTurn: every one of them, since a task that
     *  forgot one of two would take it back and give it back again without end. */
    SmartList refusedUnits;
    /** The turn number in which refusedUnits were given back. */
    int32_t refusedTurn = -1;
    /** The unit types good against the target, with their weights. */
    TypeWeightList usefulTypes;

private:
    /** The points each recruit brought, so that exactly those leave with it. */
    std::vector<std::pair<const UNITINFO*, int16_t>> fJoined;
};

/** Whether the task is a kill task that gave the unit back this turn: its unit requests
 *  then neither take the unit for it nor are offered the unit. */
bool RefusedByKillTask(Task* task, const UNITINFO* unit);
/** Whether the unit's attack on the target is an agent's: an Infiltrator against an
 *  electronic target on the ground, an EW Pod against an electronic one; neither frozen. */
bool IsAgentAttack(const UNITINFO* unit, const UNITINFO* target);
/** The attack points of the unit against the target: an agent's chance times the target's
 *  hits, else one shot's damage, times its rounds; plus the target's hits - 1 when an armed
 *  target cannot fire back (it cannot hit the unit's type, or it stands still outranged). */
int16_t GetAttackPoints(const UNITINFO* unit, const UNITINFO* target);
/** How urgent the target is for the team (lower is more urgent), 0-255: seen targets,
 *  targets that can hit the unit (and reach its square), economy and radar units, armed
 *  and weakly armored ones rank ahead. The unit may be null. */
int16_t TargetValue(const UNITINFO* target, const UNITINFO* unit, int team);
