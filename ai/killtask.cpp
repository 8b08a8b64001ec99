// The kill task: the part of an attack that deals with one enemy unit.
#include "ai/killtask.h"

#include <cstdio>
#include <memory>

#include "ai/aifrontend.h"
#include "ai/attacktask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/unitattack.h"
#include "ai/unitrequests.h"
#include "core/ticks.h"
#include "world/attackrules.h"
#include "world/fireorder.h"
#include "world/gamestate.h"
#include "world/orders.h"
#include "world/floodfill.h"
#include "world/unit.h"
#include "world/pathsearch.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** The splash distance and percent one shot's damage is reckoned at. */
constexpr int16_t kShotSplashPercent = 50;
/** The share of hits below which a recruit goes for repair. */
constexpr int16_t kRecruitRepairPercent = 25;
/** What getPriority adds without a target. */
constexpr int16_t kNoTargetPriority = 255;

/** Bits of TargetValue (a higher sum is more urgent). */
constexpr int16_t kValueSeen = 128, kValueHitsUnit = 64, kValueReachesUnit = 32;
// Economy already contains the radar and armed bits, and they are combined by OR. Being armed
// therefore adds nothing to an economic target, while an armed radar unit reaches 0x18 and ranks
// level with one.
constexpr int16_t kValueEconomy = 0x18, kValueRadar = 0x10, kValueArmed = 8;
/** The armor up to which a target counts as weakly armored. */
constexpr int16_t kWeakArmor = 27;

// Can be null when the unit carries no values, so callers check before reading.
const UnitValues* valuesOf(const UNITINFO* unit) { return unit->base_values.as<UnitValues>(); }

/** The counter-list filter that weighs stationary types 0. */
constexpr int kCounterNoStationary = 1;
/** The domains of attack a type adds (air, sea, land). */
constexpr uint32_t kAttackDomains = kAttackAir | kAttackSea | kAttackLand;

bool isScout(int32_t type) { return type == kScout || type == kAlienScout; }

}  // namespace

// Decides whether the unit disables its target instead of shooting it. The target must be
// electronic and not already frozen; an Infiltrator also can't work on a hovering one, a limit the
// kEwPod type doesn't have.
bool IsAgentAttack(const UNITINFO* unit, const UNITINFO* target) {
    if (!unit || !target || (target->status & kStatusFrozen) || !(target->flags & kElectronicUnit)) return false;
    if (unit->unit_type == kInfiltrator) return !(target->flags & kHovering);
    return unit->unit_type == kEwPod;
}

// Reckons what the unit contributes in a turn: the damage of one shot, or for an agent its chance
// times the target's hits, multiplied by its rounds. With a chance of 40 percent, 20 hits and 2
// rounds that is 8 x 2 = 16 points.
int16_t GetAttackPoints(const UNITINFO* unit, const UNITINFO* target) {
    if (!unit || !target) return 0;
    int32_t base;
    if (IsAgentAttack(unit, target)) {
        base = int32_t(GetInfiltrationChance(unit, target, ORDER_DISABLE)) * target->hits / 100;
    } else {
        base = ScaleDamageBySplash(unit, target, 0, kShotSplashPercent);
    }
    const UnitValues* values = valuesOf(unit);
    int32_t points = int16_t(base * (values ? values->rounds : 0));
    // A unit the armed target can't answer, by type or because the target is immobile and
    // outranged, gets hits - 1 on top. A single point of damage is then enough to equal the
    // target's hits: 1 + 19 = 20 for a target of 20 hits.
    if (target->attack > 0) {
        const UnitValues* targetValues = valuesOf(target);
        const int16_t targetSpeed = targetValues ? targetValues->speed : 0;
        const int16_t targetRange = targetValues ? targetValues->range : 0;
        const int16_t unitRange = values ? values->range : 0;
        const bool outranged = targetSpeed == 0 && targetRange < unitRange;
        if (outranged || !CanTypeAttackType(target->unit_type, unit->unit_type)) points += target->hits - 1;
    }
    return int16_t(points);
}

// The bits are subtracted from 255, so a lower result is more urgent and a missing target gives
// the least urgent value. A visible armed target of armor 10, with no unit given, has 128 + 8 + 5
// = 141 and returns 114.
int16_t TargetValue(const UNITINFO* target, const UNITINFO* unit, int team) {
    if (!target) return 255;
    int16_t bits = IsUnitVisibleToTeam(target, team) ? kValueSeen : 0;
    if (unit && target->attack > 0 && CanTypeAttackType(target->unit_type, unit->unit_type)) {
        bits += kValueHitsUnit;
        const UnitValues* values = valuesOf(unit);
        if (IsSquareInWeaponRange(target, unit->grid_x, unit->grid_y, values ? values->range : 0)) {
            bits += kValueReachesUnit;
        }
    }
    switch (target->unit_type) {
        case kPowerPlant:
        case kMiningStation:
        case kRepairUnit:
        case kMaterialHarvester:
        case kPowerPod:
            bits |= kValueEconomy;
            break;
        case kRadarStation:
        case kScanner:
        case kRadarPod:
        case kAlienScanner:
            bits |= kValueRadar;
            break;
        default:
            break;
    }
    if (target->attack > 0) bits |= kValueArmed;
    // Armor 0 adds 7 and armor 27 adds 1. The term stays below the armed bit, so it only separates
    // targets that are otherwise equal.
    if (target->armor <= kWeakArmor) bits |= int16_t(7 - target->armor / 4);
    return int16_t(255 - bits);
}

// The target must not be null. An armed target outside the alien team needs points equal to its
// hits and may draw twice that: 24 hits give 24 needed and 48 at most. For other targets one point
// makes the task ready and the hits are the ceiling.
TaskKillUnit::TaskKillUnit(Task* parentAttack, UNITINFO* targetToKill, int16_t basePriority)
    : Task(parentAttack ? parentAttack->team : 0, parentAttack, basePriority), targetUnit(targetToKill) {
    pointsMax = targetToKill->hits;
    if (targetToKill->attack > 0 && targetToKill->team != kAlienTeam) {
        pointsNeeded = targetToKill->hits;
        pointsMax = int16_t(2 * targetToKill->hits);
    } else {
        pointsNeeded = 1;
    }
    pointsGathered = 0;
    pendingRequests = 0;
    // Marks that existing units are still to be searched for recruits; recruit clears it when a
    // search has run to its end.
    active = 1;
}

// Uses the square of the target's footprint on this team's combat map. Only a team without such a
// map falls back to the target's own position, and without a target the result is 0.
uint32_t TaskKillUnit::targetSquare() const {
    const UNITINFO* unit = target();
    if (!unit || team < 0 || team >= kCombatTeamCount) return unit ? PackSquare(unit->grid_x, unit->grid_y) : 0;
    return unit->combat_footprints[team].square;
}

// Returns the points recorded when the unit joined, not what it would be worth now; 0 if it never
// joined.
int16_t TaskKillUnit::joinedPoints(const UNITINFO* unit) const {
    for (const auto& entry : fJoined) {
        if (entry.first == unit) return entry.second;
    }
    return 0;
}

// Says no while usefulTypes is empty, so recruit fills that list before it looks for units. A full
// task, a unit without rounds and a unit given back this turn are turned down too.
bool TaskKillUnit::wantsUnit(UNITINFO* unit) {
    if (!target() || !unit || hasRefused(unit)) return false;
    const UnitValues* values = valuesOf(unit);
    if (!values || values->rounds < 1 || pointsGathered >= pointsMax) return false;
    for (int i = 0; i < usefulTypes.count(); ++i) {
        if (usefulTypes.at(i).type == unit->unit_type) return true;
    }
    return false;
}

int16_t TaskKillUnit::getPriority() {
    if (!target()) return int16_t(priority + kNoTargetPriority);
    // No unit is passed, so the bits about hitting or reaching a unit stay out and the priority is
    // the same for each candidate recruit.
    return int16_t(TargetValue(target(), nullptr, team) + priority);
}

char* TaskKillUnit::getStatusText(char* buffer) {
    const UNITINFO* unit = target();
    if (!unit) {
        std::snprintf(buffer, 64, "Completed Kill Unit task.");
        return buffer;
    }
    const uint32_t square = targetSquare();
    int length = std::snprintf(buffer, 96, "Kill %s at [%i,%i]", unit->type().singularName, SquareX(square) + 1,
                               SquareY(square) + 1);
    // snprintf returns the length the text would have had, so a cut-off name must be brought back
    // to 95, the position of the terminator. The second part then starts there, and the buffer
    // needs up to 95 + 32 = 127 bytes.
    if (length < 0 || length > 95) length = 95;
    if (pointsGathered < pointsNeeded) {
        std::snprintf(buffer + length, 32, " (%i points needed)", pointsNeeded - pointsGathered);
    } else {
        std::snprintf(buffer + length, 32, " (ready)");
    }
    return buffer;
}

void TaskKillUnit::getBounds(TaskBounds* bounds) {
    const uint32_t square = targetSquare();
    bounds->left = SquareX(square);
    bounds->top = SquareY(square);
    bounds->right = bounds->left + 1;
    bounds->bottom = bounds->top + 1;
}

// The ceiling decides here, not the points needed: a task that reports itself ready still accepts
// units until pointsMax is reached.
bool TaskKillUnit::isNeeded() {
    if (pointsGathered >= pointsMax) return false;
    return target() && target()->hits > 0;
}

void TaskKillUnit::addUnit(UNITINFO* unit) {
    if (!unit) return;
    SmartPointer self(this);
    SmartPointer held(unit);
    // A unit given back this turn stays free, whoever hands it over (a request of this
    // task, too): taken, it would only be given back again.
    if (hasRefused(unit)) return;
    if (!target()) {
        gTaskManager.releaseUnit(unit, false);
        return;
    }
    // The points are stored with the unit because its worth can change later; unitRemoved
    // subtracts this same number.
    const int16_t points = GetAttackPoints(unit, target());
    pointsGathered = int16_t(pointsGathered + points);
    fJoined.emplace_back(unit, points);
    unit->pushTask(this);
    recruits.append(unit);
    unit->AI_destination_x = 0;
    unit->AI_destination_y = 0;
    // The attack gets a turn end to react to the new recruit. The pending check keeps several
    // recruits in a row from scheduling it again.
    if (Task* attack = parent.as<Task>()) {
        if (!attack->turnEndPending) attack->scheduleTurnEnd(false);
    }
}

void TaskKillUnit::beginTurn() {
    if (!target()) return;
    // A unit given back stays refused for the rest of its turn, whatever restarts the task.
    if (refusedTurn != gTurnNumber) refusedUnits.clear();
    // Recruiting comes first so that units which join now are woken along with the old ones.
    recruit();
    wakeUnits();
}

// Takes the planner's counter types for the target and sets to 0 the weight of those that don't
// fit the attack's domains. If the counters cover land and sea but the attack allows only land, a
// type that attacks only at sea loses its weight.
void TaskKillUnit::buildUsefulTypes() {
    UNITINFO* unit = target();
    if (!unit || team < 0 || team >= kPlayerTeamCount) return;
    const ComputerPlayer& planner = gComputerPlayers[team];
    usefulTypes = gComputerPlayers[team].chooseCounterTypes(unit, kCounterNoStationary);
    const bool scoutHorde = planner.strategy == kStrategyScoutHorde;
    uint32_t domain = 0;
    for (int i = 0; i < usefulTypes.count(); ++i) {
        const TypeWeight& entry = usefulTypes.at(i);
        if (entry.weight <= 0 || !IsValidUnitType(entry.type)) continue;
        // A Scout counts as a land unit unless the strategy is a horde of Scouts.
        domain |= (isScout(entry.type) && !scoutHorde) ? kAttackLand : (gUnitTypes[entry.type].flags & kAttackDomains);
    }
    uint32_t parentMask = kAttackDomains;
    if (Task* attack = parent.as<Task>(); attack && attack->getType() == kTaskAttack) {
        parentMask = static_cast<TaskAttack*>(attack)->domainMask;
    }
    // An air target always permits air attack, even when the parent's mask lacks it. If nothing is
    // left in common, the next line falls back to air, provided a counter type offers it.
    uint32_t allowed = domain & (parentMask | ((unit->flags & kMobileAirUnit) ? kAttackAir : 0));
    if (allowed == 0) allowed = domain & kAttackAir;
    for (int i = 0; i < usefulTypes.count(); ++i) {
        TypeWeight& entry = usefulTypes.at(i);
        // Infiltrators and the kPsiSpawn type keep their weight whatever the domains; invalid
        // types are skipped because they would index outside the type table.
        if (entry.type == kInfiltrator || entry.type == kPsiSpawn || !IsValidUnitType(entry.type)) continue;
        if (!(gUnitTypes[entry.type].flags & allowed)) entry.weight = 0;
        if (isScout(entry.type) && !(allowed & kAttackLand) && !scoutHorde) entry.weight = 0;
    }
}

// Returns the nearest unit of the list that may be taken, or the best passed in. Handing the best
// and its distance from one call to the next compares two lists as if they were one.
UNITINFO* TaskKillUnit::findNearestRecruit(const SmartList& list, int32_t& bestDistance, UNITINFO* best,
                                           ReachabilityMap* reach) {
    const uint32_t at = targetSquare();
    const int16_t own = getPriority();
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        UNITINFO* unit = node->item.as<UNITINFO>();
        if (!unit || unit->team != team || unit->hits == 0 || unit->attack <= 0) continue;
        // Only units that wait or move are considered, so a unit busy with another order, such as
        // firing, isn't pulled away.
        if (unit->orders != ORDER_AWAIT && unit->orders != ORDER_MOVE && unit->orders != ORDER_MOVE_TO_ENTER) continue;
        if (Task* holder = CurrentTaskOf(unit)) {
            if (holder == this) continue;
            SmartPointer held(holder);
            // A unit is taken from another task only if that task is strictly less urgent and
            // agrees to release it. On equal priority it stays, which keeps two tasks from passing
            // it back and forth.
            if (holder->comparePriority(own) <= 0 || !holder->canReleaseUnit(unit)) continue;
        }
        if (!wantsUnit(unit)) continue;
        if (reach && !reach->canReach(unit->grid_x, unit->grid_y)) continue;
        const int32_t distance = SquaredDistance(PackSquare(unit->grid_x, unit->grid_y), at);
        // The distance means nothing until there is a best unit, so the caller may start it at 0.
        if (best && distance >= bestDistance) continue;
        best = unit;
        bestDistance = distance;
    }
    return best;
}

namespace {

/** The reachability a land leader's recruits are taken from; null for other leaders. */
std::unique_ptr<ReachabilityMap> recruitingGround(UNITINFO* leader) {
    // A null result means no limit on where recruits come from, not that none can be reached. It
    // covers a missing leader as well as air and sea units, Infiltrators and the kPsiSpawn type.
    if (!leader || (leader->flags & (kMobileAirUnit | kMobileSeaUnit))) return nullptr;
    if (leader->unit_type == kInfiltrator || leader->unit_type == kPsiSpawn) return nullptr;
    return std::make_unique<ReachabilityMap>(leader, kBlockOtherTeams, kCautionNormal, GetTransportTypeFor(leader, false));
}

bool budgetSpent() { return int64_t(GetTicks() - gFrameStartTick) >= int64_t(gFrameBudgetMs); }

}  // namespace

// Works in three steps: it gives back recruits whose type is no longer useful, takes existing
// units nearest first, then requests new ones for the points still missing. True means that it
// stopped for time or went through the request step.
bool TaskKillUnit::recruit() {
    if (!target()) return false;
    SmartPointer self(this);
    SmartPointer heldTarget(targetUnit);
    bool built = false;
    if (usefulTypes.count() == 0) {
        buildUsefulTypes();
        built = true;
    }
    WalkList(recruits, [this](SmartObject* item) {
        UNITINFO* unit = static_cast<UNITINFO*>(item);
        bool useful = false;
        for (int i = 0; i < usefulTypes.count() && !useful; ++i) useful = usefulTypes.at(i).type == unit->unit_type;
        if (!useful) gTaskManager.releaseUnit(unit, false);
        return false;
    });
    if (pointsGathered < pointsMax && active && target()) {
        if (!built) buildUsefulTypes();
        Task* parentTask = parent.as<Task>();
        TaskAttack* attack =
            parentTask && parentTask->getType() == kTaskAttack ? static_cast<TaskAttack*>(parentTask) : nullptr;
        // Holds the attack for the rest of the call, since adding units and choosing leaders works
        // on it.
        SmartPointer heldAttack(attack);
        UNITINFO* leader = attack ? attack->chooseLeader() : nullptr;
        std::unique_ptr<ReachabilityMap> reach = recruitingGround(leader);
        while (target() && pointsGathered < pointsMax) {
            int32_t distance = 0;
            UNITINFO* unit = findNearestRecruit(gMobileUnits, distance, nullptr, reach.get());
            unit = findNearestRecruit(gAirEffectUnits, distance, unit, nullptr);
            if (!unit) break;
            SmartPointer held(unit);
            // The unit must be free of its old tasks, and halted, before addUnit pushes this one.
            if (unit->getCurrentTask()) {
                unit->clearTasks();
                if (unit->orders != ORDER_AWAIT) unit->issueOrders(ORDER_AWAIT, STATE_STOP);
            }
            addUnit(unit);
            // At least one unit joins before the time is checked, so each slice makes progress.
            // The flag active stays set on this way out, and the next turn start resumes the
            // search.
            if (budgetSpent()) {
                // The rest in a later slice.
                scheduleTurnStart(false);
                return true;
            }
            // The first recruit may give the attack its leader; from then on candidates must also
            // be reachable for that leader.
            if (!leader && attack) {
                leader = attack->chooseLeader();
                reach = recruitingGround(leader);
            }
        }
        // The search found no more units or the task is full. Until active is set again, missing
        // points are covered by requests alone.
        active = 0;
    }
    // No new requests while earlier ones are open, or the same gap would be ordered twice.
    // childFinished counts them down and calls recruit again.
    if (!target() || pointsGathered >= pointsMax || pendingRequests > 0) return false;
    // Requests for the points still missing, by the counter weights, for types the team can
    // build before the game ends.
    TypeWeightList wanted(usefulTypes, true);
    const int16_t turnsLeft = TurnsLeftInGame();
    const UnitCensus* census = team < kCensusTeamCount ? &gUnitCensus[team] : nullptr;
    for (int i = 0; i < wanted.count(); ++i) {
        TypeWeight& entry = wanted.at(i);
        const UnitValues* values = IsValidUnitType(entry.type) ? GetUnitValues(gTeams[team], entry.type) : nullptr;
        // Types that take more turns than the game has left, or that the team can't produce, are
        // never drawn.
        if (!values || values->turns > turnsLeft || !census || !census->producible[entry.type]) entry.weight = 0;
    }
    // Requests aim at the ceiling, not at the points needed. With a maximum of 48, 20 gathered and
    // 12 points for each new unit, 28 falls to 16, 4 and -8: three requests.
    int32_t remaining = pointsMax - pointsGathered;
    RandomStream& random = gComputerPlayers[team].random();
    const uint32_t at = targetSquare();
    while (remaining > 0) {
        const int32_t type = PickWeightedType(wanted, random);
        // Nothing with a weight is left to draw, so the remaining gap stays open.
        if (type < 0) break;
        // A unit made for the reckoning only: it joins no list, census or count.
        SmartPointer probe(new UNITINFO(type, uint8_t(team), kNoUnitId, 0));
        const int16_t points = GetAttackPoints(probe.as<UNITINFO>(), target());
        if (points <= 0) {
            // It could not help: it is drawn no more (else the loop would never end).
            for (int i = 0; i < wanted.count(); ++i) {
                if (wanted.at(i).type == type) wanted.at(i).weight = 0;
            }
            continue;
        }
        remaining -= points;
        auto* request = new TaskObtainUnits(this, TaskSquare{int16_t(SquareX(at)), int16_t(SquareY(at))});
        SmartPointer heldRequest(request);
        request->addWish(type);
        gTaskManager.addTask(request);
        ++pendingRequests;
    }
    return true;
}

void TaskKillUnit::childFinished(Task* child) {
    // After the target is gone, a request that reports back must not start recruiting again.
    if (!target() || !child || child->getType() != kTaskObtainUnits) return;
    if (pendingRequests > 0) --pendingRequests;
    recruit();
}

void TaskKillUnit::endTurn() {
    if (target()) wakeUnits();
}

void TaskKillUnit::wakeUnits() {
    WalkList(recruits, [this](SmartObject* item) {
        UNITINFO* unit = static_cast<UNITINFO*>(item);
        // Units that can't move, or that have another task on top of this one, are left alone.
        if (unit->speed > 0 && unit->isCurrentTask(this)) ScheduleMoveFinished(unit, false);
        return false;
    });
}

// Repair comes before retreat and retreat before the attack; the first that gives an order ends
// the call. The attack itself is delegated to the parent, so without a parent attack the unit gets
// no combat order.
bool TaskKillUnit::giveOrders(UNITINFO* unit) {
    if (!unit) return false;
    SmartPointer self(this);
    SmartPointer held(unit);
    if (!target()) {
        // The unit leaves the task's own lists first, then the task is taken off the unit.
        unitRemoved(unit);
        unit->removeTask(this, true);
        return false;
    }
    if (unit->speed == 0 || !unit->isCurrentTask(this)) return false;
    if (ConsiderRepair(unit, kRecruitRepairPercent)) return true;
    if (ConsiderRetreat(unit, this, getCautionLevel(unit))) return true;
    bool acted = false;
    Task* attack = parent.as<Task>();
    if (attack && attack->getType() == kTaskAttack) acted = static_cast<TaskAttack*>(attack)->orderUnit(this, unit);
    // finish empties the list of recruits, so a unit still found there was not given back by it.
    if (!target() && recruits.findNode(unit)) {
        // The target went while the unit took its orders: it is given back for this turn.
        refuse(unit);
    }
    return acted;
}

// The unit is listed before it is released, so if it is offered again at once, addUnit and
// wantsUnit already turn it down.
void TaskKillUnit::refuse(UNITINFO* unit) {
    if (!unit) return;
    if (refusedTurn != gTurnNumber) refusedUnits.clear();
    refusedTurn = gTurnNumber;
    if (!refusedUnits.findNode(unit)) refusedUnits.append(unit);
    gTaskManager.releaseUnit(unit, false);
}

bool TaskKillUnit::hasRefused(const UNITINFO* unit) const {
    // A list stamped with an earlier turn counts as empty, so refusals lapse with the turn even
    // before the list is cleared.
    if (!unit || refusedTurn != gTurnNumber) return false;
    for (ListNode* node = refusedUnits.head(); node; node = node->nextNode()) {
        if (node->item.get() == unit) return true;
    }
    return false;
}

bool RefusedByKillTask(Task* task, const UNITINFO* unit) {
    return task && task->getType() == kTaskKillUnit && static_cast<TaskKillUnit*>(task)->hasRefused(unit);
}

// The cleared target marks the task as finished. It is cleared before the parent is told and the
// units are released, so a call that comes back here returns at once.
void TaskKillUnit::finish() {
    if (!target()) return;
    SmartPointer self(this);
    targetUnit = nullptr;
    if (Task* attack = parent.as<Task>()) {
        SmartPointer heldParent(attack);
        attack->childFinished(this);
    }
    parent = nullptr;
    WalkList(recruits, [](SmartObject* item) {
        gTaskManager.releaseUnit(static_cast<UNITINFO*>(item), false);
        return false;
    });
    refusedUnits.clear();
    recruits.clear();
    fJoined.clear();
    gTaskManager.removeTask(this);
}

// Does nothing for a unit that isn't a recruit, so a second call for the same unit can't subtract
// its points twice.
void TaskKillUnit::unitRemoved(UNITINFO* unit) {
    if (!unit || !recruits.findNode(unit)) return;
    SmartPointer self(this);
    SmartPointer held(unit);
    recruits.remove(unit);
    for (size_t i = 0; i < fJoined.size(); ++i) {
        if (fJoined[i].first != unit) continue;
        // Exactly what the unit brought leaves with it: its points now may differ after hits
        // or upgrades.
        if (target()) pointsGathered = int16_t(pointsGathered - fJoined[i].second);
        fJoined.erase(fJoined.begin() + long(i));
        break;
    }
    if (Task* attack = parent.as<Task>()) attack->unitRemoved(unit);
    // The loss may have opened a gap, which recruit closes at the scheduled turn start.
    scheduleTurnStart(false);
}

// Reacts only to the task's own target. The recruits are released here, with the flag true, and
// the list is emptied, so that finish doesn't release them again with false.
void TaskKillUnit::unitDestroyed(UNITINFO* unit) {
    if (!unit || unit != target()) return;
    SmartPointer self(this);
    WalkList(recruits, [](SmartObject* item) {
        gTaskManager.releaseUnit(static_cast<UNITINFO*>(item), true);
        return false;
    });
    recruits.clear();
    fJoined.clear();
    finish();
}
