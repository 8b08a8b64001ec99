// The planner's attack planning: the three attack slots, the target team, the enemies
// attacked at each turn start (those that threaten the team's structures, and the target
// team's miners and builders), the slot a new attack takes, and the square attacks are
// aimed at.
#include <algorithm>

#include "ai/attacktask.h"
#include "ai/killtask.h"
#include "ai/planner.h"
#include "ai/reminders.h"
#include "ai/task.h"
#include "ai/taskmanager.h"
#include "world/attackrules.h"
#include "world/computerplayer.h"
#include "world/floodfill.h"
#include "world/mapstate.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unittype.h"

namespace {

/** Attack base priorities (lower is more urgent): an enemy whose reach covers one of the
 *  team's structures, a mining structure of a team that scores higher, any other target. */
constexpr int16_t kThreatAttackPriority = 3328;
constexpr int16_t kLeadingMinerAttackPriority = 5376;
constexpr int16_t kTargetAttackPriority = 7168;
/** What a new attack adds to its target's value and priority before it is compared with
 *  the attacks in the slots. */
constexpr int32_t kNewAttackMargin = 250;

bool isMiner(int32_t type) { return type == kMiningStation || type == kMaterialHarvester; }

/** Whether an attack of the team targets the unit already. */
bool isTargeted(const UNITINFO* unit, int team) {
    return team < kCombatTeamCount && unit->combat_footprints[team].attackTaskOf() != nullptr;
}

uint32_t footprintSquare(const UNITINFO* unit, int team) {
    if (team >= kCombatTeamCount || !unit->combat_footprints[team].known) return PackSquare(unit->grid_x, unit->grid_y);
    return unit->combat_footprints[team].square;
}

}  // namespace

void ComputerPlayer::setAttackFocus(int16_t homeX, int16_t homeY) {
    const UNITINFO* chosen = nullptr;
    int32_t chosenDistance = 0;
    for (ListNode* node = knownEnemies.head(); node; node = node->nextNode()) {
        const UNITINFO* unit = node->item.as<UNITINFO>();
        if (!unit) continue;
        const uint32_t square = footprintSquare(unit, team);
        const int32_t distance = StepDistance(SquareX(square) - homeX, SquareY(square) - homeY);
        if (!chosen || isMiner(unit->unit_type) || distance < chosenDistance) {
            chosen = unit;
            chosenDistance = distance;
        }
    }
    if (!chosen) {
        attackFocusX = int16_t(gMapWidth / 2);
        attackFocusY = int16_t(gMapHeight / 2);
        return;
    }
    const uint32_t square = footprintSquare(chosen, team);
    attackFocusX = int16_t(SquareX(square));
    attackFocusY = int16_t(SquareY(square));
}

void ComputerPlayer::addAttacks() {
    // The team's attacks fill the three slots, the most urgent first; one that finds no slot
    // as urgent as it ends.
    for (SmartPointer& slot : attackSlots) slot = nullptr;
    WalkList(gTaskManager.tasks, [this](SmartObject* item) {
        Task* attack = static_cast<Task*>(item);
        if (attack->team != team || attack->getType() != kTaskAttack) return false;
        SmartPointer held(attack);
        const int16_t priority = attack->getPriority();
        int free = -1;
        for (int i = 0; i < kAttackSlotCount && free < 0; ++i) {
            if (attackSlots[i].isNull() || attackSlots[i].as<Task>()->comparePriority(priority) > 0) free = i;
        }
        if (free < 0) {
            attack->finish();
            return false;
        }
        if (Task* last = attackSlots[kAttackSlotCount - 1].as<Task>()) {
            SmartPointer dropped(last);
            attackSlots[kAttackSlotCount - 1] = nullptr;
            last->finish();
        }
        for (int i = kAttackSlotCount - 1; i > free; --i) attackSlots[i] = attackSlots[i - 1];
        attackSlots[free] = attack;
        return false;
    });
    if (attackSlots[0].isNull()) targetTeam = -1;
    chooseTargetTeam();
    updateHostility(firstTurn == 0);
    WalkList(knownEnemies, [this](SmartObject* item) {
        UNITINFO* unit = static_cast<UNITINFO*>(item);
        if (isTargeted(unit, team)) return false;
        if (IsTeamUnitInWeaponRange(unit, team, hostileTo)) {
            createAttack(unit, kThreatAttackPriority);
            return false;
        }
        if (unit->team != targetTeam && unit->team != kAlienTeam) return false;
        const int32_t type = unit->unit_type;
        const bool building = (type == kConstructor || type == kAlienConstructor) && unit->orders == ORDER_BUILD;
        const bool builder = IsValidUnitType(type) && (gUnitTypes[type].flags & kConstructorUnit);
        const bool alienMobile =
            unit->team == kAlienTeam && (unit->flags & (kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit));
        if (building || isMiner(type) || builder || alienMobile) createAttack(unit, kTargetAttackPriority);
        return false;
    });
}

void ComputerPlayer::createAttack(UNITINFO* unit, int16_t basePriority) {
    if (!unit || isTargeted(unit, team)) return;
    if (basePriority > kThreatAttackPriority && isMiner(unit->unit_type) && unit->team < kTeamSlotCount &&
        gTeams[unit->team].score > gTeams[team].score) {
        basePriority = kLeadingMinerAttackPriority;
    }
    // Summed in 32 bits: a 16-bit sum of a late priority and the margin would wrap.
    const int32_t rank = int32_t(TargetValue(unit, nullptr, team)) + basePriority + kNewAttackMargin;
    int slot = -1;
    for (int i = 0; i < kAttackSlotCount && slot < 0; ++i) {
        if (attackSlots[i].isNull()) slot = i;
    }
    for (int i = kAttackSlotCount - 1; i >= 0 && slot < 0; --i) {
        if (attackSlots[i].as<Task>()->comparePriority(int16_t(std::min<int32_t>(rank, 32767))) > 0) slot = i;
    }
    if (slot < 0) return;
    if (Task* old = attackSlots[slot].as<Task>()) {
        SmartPointer held(old);
        attackSlots[slot] = nullptr;
        old->finish();
    }
    SmartPointer attack(new TaskAttack(unit, team, basePriority));
    attackSlots[slot] = attack;
    gTaskManager.addTask(attack.as<Task>());
}

void ComputerPlayer::attackFinished(Task* attack) {
    if (!attack) return;
    bool found = false;
    for (SmartPointer& slot : attackSlots) {
        if (slot.get() == attack) {
            slot = nullptr;
            found = true;
        }
    }
    if (!found || addAttacksPending) return;
    for (const SmartPointer& slot : attackSlots) {
        if (slot.isNotNull()) return;
    }
    gTaskManager.addReminder(new RemindAddAttacks(team), false);
}
