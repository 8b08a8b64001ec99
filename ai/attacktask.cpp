// The attack task's targets and phases: its slots, the target review at each turn start, the
// choice of land or sea, and the phase changes from waiting to engaging.
#include "ai/attacktask.h"

#include <cstdio>

#include "ai/airandom.h"
#include "ai/aifrontend.h"
#include "ai/mapgrid.h"
#include "ai/planner.h"
#include "ai/supporttasks.h"
#include "ai/taskmanager.h"
#include "world/attackrules.h"
#include "world/firing.h"
#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unitlists.h"
#include "world/unithelpers.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {


/** The spotter types: surface spotters, then the air ones. */
constexpr int32_t kSpotterTypes[] = {kScout, kScanner, kEscort, kAwacs, kAlienScout, kAlienScanner, kAlienEscort,
                                     kAlienAwacs};

/** Base priorities of a target review: a target that reaches the team's structures, an
 *  enemy mining structure of a stronger team, any other target. */
constexpr int16_t kThreatPriority = 3328;
constexpr int16_t kMiningPriority = 5376;
constexpr int16_t kTargetPriority = 7168;
/** The share of hits below which the spotter goes for repair. */
constexpr int16_t kSpotterRepairPercent = 25;
/** What getPriority adds without an active kill task. */
constexpr int16_t kIdlePriority = 255;
/** The chance of a new land-or-sea choice at a turn start: one in this many. */
constexpr int32_t kDomainRedraw = 21;
/** How much nearer than its reach an armed target must stand to count as near. */
constexpr int16_t kNearMargin = 3;
/** Grid marks of preferLand: land, and land connected to a target. */
constexpr uint8_t kMarkLand = 2, kMarkContinent = 3;

const UnitValues* valuesOf(const UNITINFO* unit) { return unit->base_values.as<UnitValues>(); }
// Like the two helpers below, reads 0 for a unit without base values, so such a unit fails a scan
// minimum above 0 and adds nothing to a sum of turns.
int16_t scanOf(const UNITINFO* unit) { return valuesOf(unit) ? valuesOf(unit)->scan : 0; }
int16_t rangeOf(const UNITINFO* unit) { return valuesOf(unit) ? valuesOf(unit)->range : 0; }
int16_t turnsOf(const UNITINFO* unit) { return valuesOf(unit) ? valuesOf(unit)->turns : 0; }
uint32_t squareOf(const UNITINFO* unit) { return PackSquare(unit->grid_x, unit->grid_y); }

/** The target's last known square for the team. */
uint32_t knownSquare(const UNITINFO* target, int team) {
    // Only the first kCombatTeamCount teams have a footprint entry; for other team numbers the
    // index would leave the array, so the unit's real square is used.
    if (team < 0 || team >= kCombatTeamCount) return squareOf(target);
    return target->combat_footprints[team].square;
}

// An unchecked cast, valid only because killTasks and activeKillTasks hold nothing but
// TaskKillUnit objects. Keep it that way when adding to either list.
TaskKillUnit* killTaskOf(SmartObject* item) { return static_cast<TaskKillUnit*>(item); }

}  // namespace

bool IsSpotterType(int32_t unitType) {
    for (int32_t type : kSpotterTypes) {
        if (type == unitType) return true;
    }
    return false;
}

bool IsAirSpotterType(int32_t unitType) { return unitType == kAwacs || unitType == kAlienAwacs; }

// Accepts null and answers false, which isReadyToAdvance relies on when the attack has no spotter.
bool IsUnitAtDestination(const UNITINFO* unit) {
    return unit && unit->grid_x == unit->AI_destination_x && unit->grid_y == unit->AI_destination_y;
}

// Only fills the lists. The target is claimed and its kill task handed to the task manager in
// begin(), so constructing an attack leaves the target's footprint alone. With a null target both
// lists stay empty.
TaskAttack::TaskAttack(UNITINFO* target, int16_t attackTeam, int16_t attackPriority)
    : Task(attackTeam, nullptr, attackPriority) {
    firstTargetTeam = target ? target->team : 0;
    basePriority = attackPriority;
    if (target) {
        SmartPointer kill(new TaskKillUnit(this, target, attackPriority));
        killTasks.append(kill);
        activeKillTasks.append(kill);
    }
}

TaskKillUnit* TaskAttack::current() const { return currentKillTask.as<TaskKillUnit>(); }

UNITINFO* TaskAttack::currentTarget() const { return current() ? current()->target() : nullptr; }

// The claim is the attack pointer in the target's footprint for this team. There is one such
// pointer per target and team, so at most one attack of a team holds a target at a time.
bool TaskAttack::claims(const UNITINFO* target) const {
    return target && team < kCombatTeamCount && target->combat_footprints[team].attackTaskOf() == this;
}

// Claiming overwrites whatever attack was recorded, while giving up a claim clears it only if this
// attack holds it. A late release therefore cannot wipe out the claim of an attack that has taken
// the target over.
void TaskAttack::claim(UNITINFO* target, bool claimed) {
    if (!target || team >= kCombatTeamCount) return;
    CombatFootprint& footprint = target->combat_footprints[team];
    if (claimed) {
        footprint.setAttackTask(this);
    } else if (footprint.attackTaskOf() == this) {
        footprint.setAttackTask(nullptr);
    }
}

bool TaskAttack::hasUnit(const UNITINFO* unit) {
    if (!unit) return false;
    if (unit == spotterUnit()) return true;
    return forEachRecruit([unit](UNITINFO* recruit, TaskKillUnit*) { return recruit == unit; });
}

// The attack itself asks for nothing but a spotter, and only while it has none; the fighting units
// are recruits of its kill tasks. Air spotters are measured against a scan minimum of their own.
bool TaskAttack::wantsUnit(UNITINFO* unit) {
    if (!unit || spotter.isNotNull() || !IsSpotterType(unit->unit_type)) return false;
    const NeededScan needed = getNeededScan();
    return scanOf(unit) >= (IsAirSpotterType(unit->unit_type) ? needed.air : needed.surface);
}

int16_t TaskAttack::getCautionLevel(UNITINFO* unit) {
    // Phase values are ordered, so this covers ATTACK_BOLD_SEARCH and ATTACK_ENGAGE: from there on
    // an unarmed unit gets a fixed level instead of the one Task would choose.
    if (unit && unit->attack == 0 && phase > ATTACK_SEARCH) return kCautionNormal;
    return Task::getCautionLevel(unit);
}

int16_t TaskAttack::getMemoryUse() {
    return int16_t(killTasks.memorySize() + activeKillTasks.memorySize() - 16);
}

// The attack is as urgent as the first active kill task. With none left it falls back by 255, for
// example 7168 + 255 = 7423, which is less urgent but still in the same step of 256 that
// refreshTargets compares.
int16_t TaskAttack::getPriority() {
    if (Task* first = static_cast<Task*>(activeKillTasks.headItem())) return first->getPriority();
    return int16_t(priority + kIdlePriority);
}

char* TaskAttack::getStatusText(char* buffer) {
    // Indexed by phase, so the words must stay in the order of the phase values. A phase outside
    // the range shows the waiting text.
    static const char* const kPhaseWords[] = {"Init. attack on ", "Wait to attack ", "Gather attack on",
                                              "Adv. on ",         "Adv. w/trans on", "Search for ",
                                              "Bold search for ", "Attack "};
    TaskKillUnit* kill = current();
    if (!kill || !kill->target()) kill = static_cast<TaskKillUnit*>(activeKillTasks.headItem());
    const UNITINFO* target = kill ? kill->target() : nullptr;
    if (!target) {
        std::snprintf(buffer, 64, "Completed attack task.");
        return buffer;
    }
    const uint32_t square = kill->targetSquare();
    const char* word = kPhaseWords[phase >= ATTACK_INIT && phase <= ATTACK_ENGAGE ? phase : ATTACK_WAIT];
    // Squares are shown counted from 1. The text takes up to 128 bytes and the leader part up to
    // 96 more from its end, so the caller's buffer needs room for 127 + 96 = 223 bytes.
    int length = std::snprintf(buffer, 128, "%s %s at [%i,%i]", word, target->type().singularName,
                               SquareX(square) + 1, SquareY(square) + 1);
    // snprintf returns the length the full text would have had, so a cut text must be clamped to
    // the position of its terminator before more is appended.
    if (length < 0 || length > 127) length = 127;
    if (const UNITINFO* head = leaderUnit()) {
        std::snprintf(buffer + length, 96, ", leader %s %i at [%i,%i]", head->type().singularName, head->unit_id,
                      head->grid_x + 1, head->grid_y + 1);
    }
    return buffer;
}

void TaskAttack::getBounds(TaskBounds* bounds) {
    if (TaskKillUnit* kill = current()) {
        kill->getBounds(bounds);
        return;
    }
    Task::getBounds(bounds);
}

// Takes delivery of a requested unit. It becomes the spotter if one is still wanted, and a turn
// start is scheduled so that beginTurn works with it; otherwise it goes back to the task manager,
// as it does when the attack has ended meanwhile.
void TaskAttack::addUnit(UNITINFO* unit) {
    if (!unit) return;
    SmartPointer self(this);
    SmartPointer held(unit);
    for (int i = 0; i < requestedTypes.count(); ++i) {
        if (requestedTypes.at<int32_t>(i) == unit->unit_type) {
            // One delivery settles one request: the loop stops after the first match, so a second
            // request for the same type stays open.
            requestedTypes.data()->removeAt(i);
            break;
        }
    }
    if (!ended && spotter.isNull() && wantsUnit(unit)) {
        becomeSpotter(unit, true);
        scheduleTurnStart(false);
        return;
    }
    gTaskManager.releaseUnit(unit, false);
}

// The order matters: the old spotter leaves first, then the new unit drops its former tasks, and
// only then is this task pushed, since clearing afterwards would remove it again. The held pointer
// keeps the unit alive in between.
void TaskAttack::becomeSpotter(UNITINFO* unit, bool urgentReminder) {
    SmartPointer held(unit);
    releaseSpotter();
    unit->clearTasks();
    spotter = unit;
    unit->pushTask(this);
    // The destination of the unit's former task is wiped. Otherwise a unit still standing on it
    // would pass IsUnitAtDestination and isReadyToAdvance would take the new spotter for being in
    // place.
    unit->AI_destination_x = 0;
    unit->AI_destination_y = 0;
    ScheduleMoveFinished(unit, urgentReminder);
}

void TaskAttack::releaseSpotter() {
    UNITINFO* old = spotterUnit();
    if (!old) return;
    SmartPointer held(old);
    spotter = nullptr;
    // A spotter can also be the leader. Both roles are cleared before the unit is released, so the
    // attack keeps no pointer to a unit that may go to another task.
    if (old == leaderUnit()) {
        old->removeDependentTask(this);
        leader = nullptr;
        leaderTask = nullptr;
    }
    gTaskManager.releaseUnit(old, false);
}

void TaskAttack::begin() {
    // All three domains are open only until the first beginTurn, which narrows the mask to land
    // and air or sea and air.
    domainMask = kAttackAir | kAttackSea | kAttackLand;
    if (Task* first = static_cast<Task*>(killTasks.headItem())) {
        SmartPointer held(first);
        claim(killTaskOf(first)->target(), true);
        gTaskManager.addTask(first);
    }
    scheduleTurnStart(true);
}

// The steps build on each other: the domain is settled first because refreshTargets compares it
// with other attacks, the review decides which kill tasks remain, and the current kill task must
// be chosen before a spotter is sought and the phase judged.
void TaskAttack::beginTurn() {
    if (ended) return;
    SmartPointer self(this);
    if (phase == ATTACK_INIT || ComputerRandom(team).below(kDomainRedraw) == 0) {
        domainMask = preferLand() ? (kAttackLand | kAttackAir) : (kAttackSea | kAttackAir);
    }
    // The targets are reviewed once a turn. A later turn start in the same turn (a new
    // spotter, a recruit let go) keeps them: a review drops the enemies that joined near the
    // targets but are out of the team's weapon range, and the next would let them join again,
    // so reviews within one turn could start each other without end.
    if (targetsReviewedTurn != int32_t(gTurnNumber)) {
        targetsReviewedTurn = int32_t(gTurnNumber);
        refreshTargets();
    }
    // The review can end the attack, for instance when its targets go to another one; nothing
    // below may run then.
    if (ended) return;
    // The leader has to arrive anew each turn before updatePhase moves the group a step forward.
    leaderArrived = 0;
    if (activeKillTasks.count() == 0) return;
    pickCurrentKillTask();
    findSpotter();
    updatePhase();
    if (supportTask.isNull() && !supportAsked && activeKillTasks.count() >= kAttackSupportKillTasks) {
        // Asked for once: a large attack gets one support task and never a second.
        supportAsked = 1;
        supportTask = NewSupportAttackTask(this, kAttackSupportPriority);
    }
}

// The finished kill task leaves activeKillTasks but stays in killTasks, so as long as it has a
// target, that target still counts in isNearTargets and preferLand. When the last active one
// finishes, the attack gives itself up.
void TaskAttack::childFinished(Task* child) {
    if (!child || child->getType() != kTaskKillUnit) return;
    SmartPointer self(this);
    activeKillTasks.remove(child);
    if (currentKillTask.get() == child) currentKillTask = nullptr;
    // windUp sets ended before it finishes the kill tasks, so one that reports back during that
    // walk stops here and does not start abandon on top of it.
    if (ended) return;
    if (activeKillTasks.count() > 0) {
        if (!currentTarget()) pickCurrentKillTask();
        return;
    }
    abandon();
}

void TaskAttack::endTurn() {
    if (ended) return;
    SmartPointer self(this);
    updatePhase();
    if (UNITINFO* scout = spotterUnit(); scout && scout->speed > 0) ScheduleMoveFinished(scout, true);
    if (auto* support = static_cast<TaskSupportAttack*>(supportTask.as<Task>())) support->remindReadyUnits();
    // Recruits with moves left are woken only if the kill task is their current one; a unit busy
    // with another task on top keeps to that.
    forEachRecruit([](UNITINFO* unit, TaskKillUnit* kill) {
        if (unit->speed > 0 && IsUnitReadyForOrders(unit) && unit->isCurrentTask(kill)) ScheduleMoveFinished(unit, true);
        return false;
    });
}

// Trades the spotter for a better placed one. It applies only when there is a spotter already,
// since a first one comes through addUnit, and the offered unit must be strictly nearer to the
// current kill task's position, so equal distances cause no swapping.
bool TaskAttack::offerUnit(UNITINFO* unit) {
    if (ended || !unit || !spotterUnit() || !current() || !IsSpotterType(unit->unit_type)) return false;
    const NeededScan needed = getNeededScan();
    if (scanOf(unit) < (IsAirSpotterType(unit->unit_type) ? needed.air : needed.surface)) return false;
    const TaskSquare at = current()->getPosition();
    const uint32_t position = PackSquare(at.x, at.y);
    if (SquaredDistance(squareOf(unit), position) >= SquaredDistance(squareOf(spotterUnit()), position)) return false;
    SmartPointer self(this);
    // Must be read before becomeSpotter, which releases the old spotter and clears the leader
    // along with it. The newcomer then inherits the lead.
    const bool spotterLed = spotterUnit() == leaderUnit();
    becomeSpotter(unit, false);
    if (spotterLed) {
        leader = unit;
        leaderTask = this;
        unit->addDependentTask(this);
    }
    return true;
}

// Orders only the spotter; true means it has been given something to do. Repair comes before any
// scouting move.
bool TaskAttack::giveOrders(UNITINFO* unit) {
    if (!unit || unit != spotterUnit()) return false;
    SmartPointer self(this);
    SmartPointer held(unit);
    if (activeKillTasks.count() == 0) {
        // The attack forgets the unit first, then the unit forgets the attack. unitRemoved also
        // schedules a turn start if the attack is still running.
        unitRemoved(unit);
        unit->removeTask(this, true);
        return false;
    }
    if (unit->speed == 0 || !unit->isCurrentTask(this)) return false;
    if (ConsiderRepair(unit, kSpotterRepairPercent)) return true;
    return orderUnit(this, unit);
}

// Ends the attack from outside. The planner is not told here: its own code empties the slot before
// calling this. An attack that ends by itself goes through abandon, which does report.
void TaskAttack::finish() {
    if (ended) return;
    SmartPointer self(this);
    windUp(true);
    parent = nullptr;
}

// Shared ending of finish and abandon. Callers hold a pointer to the attack, because leaving the
// task manager may drop the last other reference. releaseLeader decides only whether the leader is
// handed back to the manager; its dependent task is removed in both cases.
void TaskAttack::windUp(bool releaseLeader) {
    // Set before anything is released, so that callbacks such as childFinished and unitRemoved see
    // an ended attack and schedule no new work.
    ended = 1;
    if (Task* support = supportTask.as<Task>()) {
        SmartPointer held(support);
        supportTask = nullptr;
        support->finish();
    }
    if (UNITINFO* head = leaderUnit()) {
        SmartPointer held(head);
        head->removeDependentTask(this);
        leader = nullptr;
        leaderTask = nullptr;
        if (releaseLeader) gTaskManager.releaseUnit(head, false);
    }
    WalkList(activeKillTasks, [this](SmartObject* item) {
        TaskKillUnit* kill = killTaskOf(item);
        // The claim goes before the kill task finishes, while its target can still be read, so
        // that another attack of the team may take the target.
        claim(kill->target(), false);
        kill->finish();
        return false;
    });
    if (UNITINFO* scout = spotterUnit()) {
        SmartPointer held(scout);
        spotter = nullptr;
        gTaskManager.releaseUnit(scout, false);
    }
    killTasks.clear();
    activeKillTasks.clear();
    currentKillTask = nullptr;
    gTaskManager.removeTask(this);
}

// Forgets a lost unit in both of its possible roles. The scheduled turn start lets beginTurn look
// for a new spotter.
void TaskAttack::unitRemoved(UNITINFO* unit) {
    if (!unit) return;
    if (unit == spotterUnit()) spotter = nullptr;
    if (unit == leaderUnit()) {
        unit->removeDependentTask(this);
        leader = nullptr;
        leaderTask = nullptr;
    }
    if (!ended) scheduleTurnStart(false);
}

// Targets ------------------------------------------------------------------------------

bool TaskAttack::isNearTargets(const UNITINFO* unit) {
    // Only armed units count as near, measured from the squares the team knows. With a reach of 10
    // the radius is 7 and the limit 49: a target 5 and 4 squares away (41) is near, one 5 and 5
    // away (50) is not.
    if (!unit || unit->attack <= 0) return false;
    const int32_t near = GetAttackReach(unit) - kNearMargin;
    const int32_t limit = near * near;
    const uint32_t at = knownSquare(unit, team);
    return WalkList(killTasks, [&](SmartObject* item) {
        const UNITINFO* other = killTaskOf(item)->target();
        // The test for a positive radius is needed because of the squaring: a reach of 1 gives -2,
        // and its square 4 would otherwise pass for a valid limit.
        return other && other != unit && near > 0 && SquaredDistance(at, knownSquare(other, team)) <= limit;
    });
}

// Judges the targets anew in four steps: the claims are given up, the listed targets are kept or
// dropped, enemies near them join or lead to a merger, and the resulting priority is written to
// the active kill tasks. Any step may end the attack, hence the repeated checks of ended.
void TaskAttack::refreshTargets() {
    if (ended || team >= kPlayerTeamCount) return;
    SmartPointer self(this);
    ComputerPlayer& planner = gComputerPlayers[team];
    domainMask |= kAttackAir;
    const int16_t enemy = planner.chooseTargetTeam();
    // With the claims of the active kill tasks released, a claim found on one of their targets
    // further down was made by this review.
    WalkList(activeKillTasks, [this](SmartObject* item) {
        claim(killTaskOf(item)->target(), false);
        return false;
    });
    // Starts at the least urgent value and can only become more urgent. A mining target sets 5376
    // only if the value is above that, so after a threat has set 3328 it stays, whichever of the
    // two comes first in the list.
    basePriority = kTargetPriority;

    // The given targets: buildings and builders of the enemy team, other units that reach
    // the team's structures, and alien units stay. Every builder counts (the Engineers too),
    // as the planner's add-attacks step chooses them: an attack it starts on an enemy
    // Engineer would otherwise end at its first review and be started again at once, without
    // end.
    auto drop = [this](TaskKillUnit* kill) {
        // Removing the kill task from both lists could free it, so it is held until finish has
        // run.
        SmartPointer held(kill);
        killTasks.remove(kill);
        activeKillTasks.remove(kill);
        if (currentKillTask.get() == kill) currentKillTask = nullptr;
        kill->finish();
    };
    WalkList(killTasks, [&](SmartObject* item) {
        TaskKillUnit* kill = killTaskOf(item);
        UNITINFO* target = kill->target();
        if (!target) return false;
        bool kept = true;
        const int32_t type = target->unit_type;
        if ((target->flags & (kBuilding | kConstructorUnit)) || type == kConstructor || type == kAlienConstructor) {
            kept = target->team == enemy;
            if (kept && basePriority > kMiningPriority && (type == kMiningStation || type == kMaterialHarvester) &&
                enemy >= 0 && gTeams[team].score < gTeams[enemy].score) {
                basePriority = kMiningPriority;
            }
        } else if (target->team != kAlienTeam) {
            kept = IsTeamUnitInWeaponRange(target, team, planner.hostileTo);
            if (kept) basePriority = kThreatPriority;
        }
        if (kept) {
            claim(target, true);
        } else {
            drop(kill);
        }
        // Dropping the last active kill task can end the attack by way of childFinished, and
        // windUp then empties the list being walked, so the walk stops.
        return ended != 0;
    });
    if (ended) return;
    WalkList(activeKillTasks, [&](SmartObject* item) {
        TaskKillUnit* kill = killTaskOf(item);
        UNITINFO* target = kill->target();
        // Active targets not claimed above may still stay if they are armed and near another
        // target.
        if (target && (claims(target) || isNearTargets(target))) {
            claim(target, true);
        } else {
            drop(kill);
        }
        return ended != 0;
    });
    if (ended) return;

    // Enemies near the targets join, unless another attack of the same kind claims one: that
    // attack then takes over this one's targets.
    const bool absorbed = WalkList(planner.knownEnemies, [&](SmartObject* item) {
        UNITINFO* unit = static_cast<UNITINFO*>(item);
        // Candidates belong to the target team, have hits left and are armed. A unit that joins is
        // appended to killTasks at once, so it can in turn draw in units that come later in
        // knownEnemies; earlier ones have to wait for another review.
        if (unit->team != enemy || unit->hits == 0 || claims(unit) || !isNearTargets(unit)) return false;
        SmartObject* holder = team < kCombatTeamCount ? unit->combat_footprints[team].attackTaskOf() : nullptr;
        if (!holder) {
            SmartPointer kill(new TaskKillUnit(this, unit, basePriority));
            claim(unit, true);
            killTasks.append(kill);
            activeKillTasks.append(kill);
            // Kill tasks that join must be handed to the task manager here, since begin does so
            // only for the first one.
            gTaskManager.addTask(kill.as<Task>());
            return false;
        }
        Task* holding = static_cast<Task*>(holder);
        if (holding == this || holding->getType() != kTaskAttack) return false;
        TaskAttack* other = static_cast<TaskAttack*>(holding);
        if (other->ended || other->team != team) return false;
        // Attacks merge only with the same domains and the same priority step of 256: 7168 and
        // 7423 both give 28, while 5376 gives 21 and 3328 gives 13. Small offsets within a step do
        // not keep two attacks apart.
        if (other->domainMask != domainMask || (other->getPriority() >> 8) != (basePriority >> 8)) return false;
        // The kill tasks must change hands before abandon, whose windUp would otherwise finish
        // them.
        takeOverTargets(other);
        activeKillTasks.clear();
        abandon();
        return true;
    });
    if (absorbed || ended) return;
    WalkList(activeKillTasks, [this](SmartObject* item) {
        killTaskOf(item)->priority = basePriority;
        return false;
    });
}

// Moves the kill tasks to the other attack. Active ones also get it as their parent, so that they
// report their end there, and their claim passes to it; the rest are only listed. Each is appended
// over there before the lists here are cleared, so a reference to it remains throughout.
void TaskAttack::takeOverTargets(TaskAttack* other) {
    if (!other || other == this) return;
    SmartPointer self(this);
    WalkList(killTasks, [&](SmartObject* item) {
        TaskKillUnit* kill = killTaskOf(item);
        other->killTasks.append(kill);
        if (activeKillTasks.findNode(kill)) {
            kill->parent = other;
            claim(kill->target(), false);
            other->claim(kill->target(), true);
            other->activeKillTasks.append(kill);
        }
        return false;
    });
    killTasks.clear();
    activeKillTasks.clear();
    currentKillTask = nullptr;
}

void TaskAttack::abandon() {
    if (ended) return;
    SmartPointer self(this);
    // The leader is detached but not released here, unless it is also the spotter, which windUp
    // releases in any case.
    windUp(false);
    // The attack leaves its slot at once, so the planner can start another.
    if (team < kPlayerTeamCount) gComputerPlayers[team].attackFinished(this);
}

// Normally the first active kill task becomes the current one. If the leader has arrived with all
// its moves unspent, the list is rotated, so A, B, C becomes B, C, A and B is current. A single
// kill task just comes round to itself.
void TaskAttack::pickCurrentKillTask() {
    if (activeKillTasks.count() == 0) return;
    SmartObject* before = currentKillTask.get();
    currentKillTask = activeKillTasks.headItem();
    const UNITINFO* head = leaderUnit();
    if (leaderArrived && head && valuesOf(head) && head->speed >= valuesOf(head)->speed) {
        SmartPointer first(activeKillTasks.headItem());
        activeKillTasks.remove(first);
        activeKillTasks.append(first);
        currentKillTask = activeKillTasks.headItem();
    }
    // An arrival counts only for the target it was made for, so the mark is cleared when the
    // current kill task changes.
    if (currentKillTask.get() != before) leaderArrived = 0;
}

// Phases -------------------------------------------------------------------------------

int32_t TaskAttack::neededPoints() {
    TaskKillUnit* kill = current();
    if (!kill || !kill->target()) return 0;
    const uint32_t at = kill->targetSquare();
    int32_t needed = kill->pointsNeeded;
    WalkList(activeKillTasks, [&](SmartObject* item) {
        TaskKillUnit* other = killTaskOf(item);
        const UNITINFO* target = other->target();
        if (other == kill || !target || target->attack <= 0) return false;
        const int32_t near = GetAttackReach(target) - kNearMargin;
        if (near > 0 && SquaredDistance(other->targetSquare(), at) <= near * near) needed += other->pointsNeeded;
        return false;
    });
    return needed;
}

// Counts the points of all active kill tasks, including those whose targets neededPoints leaves
// out as too far away.
int32_t TaskAttack::gatheredPoints() {
    int32_t gathered = 0;
    WalkList(activeKillTasks, [&](SmartObject* item) {
        gathered += killTaskOf(item)->pointsGathered;
        return false;
    });
    return gathered;
}

// True if the spotter or any one recruit has enough scan by itself; scans are not added up. Here
// every mobile air unit is held to the air minimum, not just the air spotter types.
bool TaskAttack::hasSight() {
    const NeededScan needed = getNeededScan();
    auto sees = [&](const UNITINFO* unit) {
        const bool air = IsAirSpotterType(unit->unit_type) || (unit->flags & kMobileAirUnit);
        return scanOf(unit) >= (air ? needed.air : needed.surface);
    };
    if (const UNITINFO* scout = spotterUnit(); scout && sees(scout)) return true;
    return forEachRecruit([&](UNITINFO* unit, TaskKillUnit*) { return sees(unit); });
}

// Asks whether the target's team sees any of the recruits; the spotter is not asked about.
bool TaskAttack::isGroupSeen() {
    const UNITINFO* target = currentTarget();
    if (!target) return false;
    const int enemy = target->team;
    return forEachRecruit([enemy](UNITINFO* unit, TaskKillUnit*) { return IsUnitVisibleToTeam(unit, enemy); });
}

// Moves the phase on or back from the present state. The tests run in order and can chain within
// one call: a group can go from advancing to searching and, if the target is visible, on to
// engaging.
void TaskAttack::updatePhase() {
    if (ended) return;
    SmartPointer self(this);
    if (phase == ATTACK_INIT) phase = ATTACK_WAIT;
    UNITINFO* target = currentTarget();
    // A target that is out of sight, with no unit able to spot it, sends the attack back to
    // waiting whatever its strength, even in the middle of an engagement.
    if (target && !IsUnitVisibleToTeam(target, team) && !hasSight()) {
        phase = ATTACK_WAIT;
        return;
    }
    const int32_t needed = neededPoints();
    const int32_t gathered = gatheredPoints();
    if (gathered < needed) {
        // A force already firing keeps at it while some unit has its target in range.
        const bool inRange = phase >= ATTACK_ENGAGE && forEachRecruit([this](UNITINFO* unit, TaskKillUnit* kill) {
                                 const UNITINFO* aim = kill->target();
                                 const int32_t range = rangeOf(unit);
                                 return aim && SquaredDistance(squareOf(unit), kill->targetSquare()) <= range * range;
                             });
        if (phase > ATTACK_WAIT && !inRange) phase = ATTACK_WAIT;
    } else if (phase == ATTACK_WAIT) {
        phase = ATTACK_GATHER;
        leaderArrived = 0;
    }
    // With no target neededPoints is 0, so the strength test above may just have moved the phase
    // to gathering; this takes it back.
    if (!target) {
        if (phase > ATTACK_WAIT) phase = ATTACK_WAIT;
        return;
    }
    // A searching group the enemy has not seen returns to advancing, unless a recruit's reach
    // still covers the target, in which case the test below puts it straight back to searching.
    if (phase == ATTACK_SEARCH && !isGroupSeen()) phase = ATTACK_ADVANCE;
    if (phase >= ATTACK_GATHER && phase <= ATTACK_ADVANCE_TRANSPORT) {
        UNITINFO* head = chooseLeader();
        if (head && leaderArrived && IsUnitReadyForOrders(head) && head->speed > 0 && isReadyToAdvance()) {
            leaderArrived = 0;
            // Relies on the phases from gathering to searching having consecutive values. Clearing
            // leaderArrived first means each step needs an arrival of its own, so a call takes at
            // most one such step.
            phase += 1;
            wakeUnits();
        }
        const uint32_t at = current() ? current()->targetSquare() : squareOf(target);
        // One recruit whose reach covers the current target is enough to skip the remaining
        // advance phases.
        const bool close = forEachRecruit([at](UNITINFO* unit, TaskKillUnit*) {
            const int32_t reach = GetAttackReach(unit);
            return reach * reach >= SquaredDistance(squareOf(unit), at);
        });
        if (close) {
            phase = ATTACK_SEARCH;
            leaderArrived = 0;
            wakeUnits();
        }
    }
    const bool visible = IsUnitVisibleToTeam(target, team);
    if ((phase == ATTACK_SEARCH || phase == ATTACK_BOLD_SEARCH) && visible) {
        phase = ATTACK_ENGAGE;
        leaderArrived = 0;
        wakeUnits();
    } else if (phase == ATTACK_ENGAGE && !visible) {
        phase = ATTACK_SEARCH;
        leaderArrived = 0;
        wakeUnits();
    }
}

// Two conditions: recruits standing at their destinations must muster the needed points by
// themselves, and the target must be visible or scouting be provided for, by a spotter in place or
// by the recruits' own scan.
bool TaskAttack::isReadyToAdvance() {
    const int32_t needed = neededPoints();
    int32_t inPosition = 0;
    forEachRecruit([&](UNITINFO* unit, TaskKillUnit* kill) {
        if (IsUnitAtDestination(unit)) inPosition += GetAttackPoints(unit, kill->target());
        return false;
    });
    if (inPosition < needed) return false;
    const UNITINFO* target = currentTarget();
    if (target && IsUnitVisibleToTeam(target, team)) return true;
    if (IsUnitAtDestination(spotterUnit())) return true;
    // The best scan among the recruits is set against the greatest sight any of them needs. Scans
    // of 4 and 6 with needed sights of 0 and 5 pass, as 6 covers 5.
    int16_t bestScan = 0, neededSight = 0;
    forEachRecruit([&](UNITINFO* unit, TaskKillUnit*) {
        bestScan = std::max(bestScan, scanOf(unit));
        neededSight = std::max(neededSight, NeededSightOf(unit));
        return false;
    });
    return bestScan >= neededSight;
}

// Chooses between land and sea in stages, each used only if the one before gives no answer:
// whether sea types are of use against the first target, the strength of the units at hand, where
// a heavy plant stands, and finally where any building stands.
bool TaskAttack::preferLand() {
    if (team >= kPlayerTeamCount) return true;
    TaskKillUnit* first = static_cast<TaskKillUnit*>(killTasks.headItem());
    const UNITINFO* target = first ? first->target() : nullptr;
    if (!target) return true;
    ComputerPlayer& planner = gComputerPlayers[team];
    auto seaOnly = [](int32_t type) {
        if (!IsValidUnitType(type)) return false;
        const uint32_t flags = gUnitTypes[type].flags;
        // Types that move on both land and sea do not count, since they do not call for a sea
        // attack.
        return (flags & kMobileSeaUnit) && !(flags & kMobileLandUnit);
    };
    const TypeWeightList against = planner.chooseCounterTypes(target, 3);
    bool anySea = false;
    for (int i = 0; i < against.count() && !anySea; ++i) {
        anySea = against.at(i).weight > 0 && seaOnly(against.at(i).type);
    }
    if (!anySea) return true;

    // Land connected to a target, bridges counting as land.
    MapByteGrid grid = NewMapByteGrid();
    for (int x = 0; x < grid.width(); ++x) {
        for (int y = 0; y < grid.height(); ++y) {
            if (GetTerrain(x, y) == kTerrainLand) grid[x][y] = kMarkLand;
        }
    }
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
        const UNITINFO* unit = node->item.as<UNITINFO>();
        if (unit->unit_type != kBridge && unit->unit_type != kAlienBridge) continue;
        // A team other than the alien one counts only its own bridges and those it can see.
        if (team != kAlienTeam && unit->team != team && !IsUnitVisibleToTeam(unit, team)) continue;
        if (grid.contains(unit->grid_x, unit->grid_y)) grid[unit->grid_x][unit->grid_y] = kMarkLand;
    }
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        const UNITINFO* unit = node->item.as<UNITINFO>();
        if (unit->unit_type != kBridge && unit->unit_type != kAlienBridge) continue;
        if (team != kAlienTeam && unit->team != team && !IsUnitVisibleToTeam(unit, team)) continue;
        if (grid.contains(unit->grid_x, unit->grid_y)) grid[unit->grid_x][unit->grid_y] = kMarkLand;
    }
    WalkList(killTasks, [&](SmartObject* item) {
        TaskKillUnit* kill = killTaskOf(item);
        if (!kill->target()) return false;
        const uint32_t at = kill->targetSquare();
        // The fill turns land joined to a target's square from kMarkLand into kMarkContinent, so
        // land the targets cannot be reached from keeps its old mark.
        FillGridValue(grid, int16_t(SquareX(at)), int16_t(SquareY(at)), kMarkLand, kMarkContinent);
        return false;
    });
    auto onContinent = [&](const UNITINFO* unit) {
        return grid.contains(unit->grid_x, unit->grid_y) && grid[unit->grid_x][unit->grid_y] == kMarkContinent;
    };

    const TypeWeightList useful = planner.chooseCounterTypes(target, 1);
    int32_t landSum = 0, seaSum = 0;
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
        UNITINFO* unit = node->item.as<UNITINFO>();
        if (unit->team != team || unit->hits == 0 || unit->attack <= 0 || (unit->flags & kMobileAirUnit)) continue;
        const bool sea = (unit->flags & kMobileSeaUnit) != 0;
        // Land units must stand on land connected to a target, whereas sea units count wherever
        // they are.
        if (!sea && !onContinent(unit)) continue;
        if (unit->orders != ORDER_AWAIT && unit->orders != ORDER_MOVE && unit->orders != ORDER_MOVE_TO_ENTER) continue;
        if (Task* holder = CurrentTaskOf(unit)) {
            SmartPointer held(holder);
            // A unit held by another task counts only if that task is less urgent than this attack
            // and willing to let it go.
            if (holder->comparePriority(getPriority()) <= 0 || !holder->canReleaseUnit(unit)) continue;
        }
        if (WeightOfType(useful, unit->unit_type) <= 0) continue;
        (sea ? seaSum : landSum) += turnsOf(unit);
    }
    // Units are weighed by their turns value, not their number: two land units of 60 outweigh one
    // ship of 100. Equal sums above 0 go to the sea.
    if (landSum > 0 || seaSum > 0) return landSum > seaSum;
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        const UNITINFO* unit = node->item.as<UNITINFO>();
        if (unit->team == team && (unit->unit_type == kHeavyUnitsPlant || unit->unit_type == kHeavyBreeder)) {
            // The first plant of these types found for the team decides, for land or against it;
            // later ones are not looked at.
            return onContinent(unit);
        }
    }
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        const UNITINFO* unit = node->item.as<UNITINFO>();
        // Any building of the team on land connected to a target speaks for land; if there is
        // none, the attack goes by sea.
        if (unit->team == team && onContinent(unit)) return true;
    }
    return false;
}
