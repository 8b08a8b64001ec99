// The fire queue releases shooters one at a time outside real-time play, and every shooter
// whose fire delay has run out in real-time play; a released shooter turns one eighth per
// step toward its target and then fires (firing.cpp).
#include "world/fireorder.h"

#include <algorithm>

#include "world/gamestate.h"
#include "world/damage.h"
#include "world/mapstate.h"
#include "world/orderhandlers.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"

const int16_t kSplashPercent[6] = {100, 80, 75, 67, 50, 40};

namespace {

constexpr int16_t kMaxInfiltrationChance = 90;

int16_t clamp16(int32_t value) { return int16_t(std::clamp<int32_t>(value, -32768, 32767)); }

void refreshPanelOf(const UNITINFO* unit) {
    if (gSelectedUnit.get() == unit) gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
}

}  // namespace

// Works in fiftieths of a damage point, so attack and armor are multiplied by the percent, shields
// by 50, and the sum is divided by 50 at the end. Attack 10 at 50 percent and distance 2 gives p =
// 37 and raw = 370; shield strength 2 takes 100, armor 3 takes 111, and (100 + 159) / 50 returns
// 5.
int16_t ScaleDamageBySplash(const UNITINFO* attacker, const UNITINFO* target, int16_t distance, int16_t percent) {
    int32_t p = percent;
    if (distance > 0) p = p * kSplashPercent[std::min<int16_t>(distance, 5)] / 100;
    if ((target->unit_type == kSubmarine || target->unit_type == kAlienSubmarine) &&
        (attacker->unit_type == kGroundAttackPlane || attacker->unit_type == kAlienGroundAttackPlane)) {
        p >>= 1;
    }
    // The products can leave 16 bits: they are clamped to the field's range, never wrapped.
    int32_t raw = std::max<int32_t>(clamp16(int32_t(attacker->attack) * p), 0);
    const int32_t shield = std::max<int32_t>(clamp16(int32_t(target->shield_strength) * 50), 0);
    // Armor counts only once the attack exceeds the shields. The floor of 50 is one whole point
    // after the final division.
    if (raw > shield) {
        int32_t rest = raw - shield - clamp16(int32_t(target->armor) * p);
        rest = std::max<int32_t>(rest, 50);
        raw = clamp16(shield + rest);
    }
    return int16_t(raw / 50);
}

int16_t GetInfiltrationChance(const UNITINFO* infiltrator, const UNITINFO* target, int32_t orders) {
    const UnitValues* values = GetUnitValues(gTeams[target->team], target->unit_type);
    // A type built in no turns counts as built in one: the chance never divides by 0.
    const int32_t turns = std::max<int32_t>(values ? values->turns : 1, 1);
    int32_t chance = (int32_t(infiltrator->getTrainingLevel()) * 96 + 640) / turns;
    // The division comes before the cap, so a steal can exceed a quarter of 90: training level 2
    // against an 8-turn type gives 832 / 8 = 104, hence 90 for a takeover but 26 for a steal.
    if (orders == ORDER_STEAL) chance /= 4;
    return int16_t(std::clamp<int32_t>(chance, 0, kMaxInfiltrationChance));
}

void ServeFireQueue() {
    if (gGamePaused) return;
    if (gPlayMode == kPlayRealTime) {
        // The walk runs over a copy because released shooters leave gFireQueue inside the loop;
        // those still waiting for their delay stay queued.
        SmartList queued(gFireQueue);
        for (ListNode* node = queued.head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            if (unit->orders == ORDER_FIRE && unit->fire_delay == 0) {
                unit->replaceOrders(ORDER_FIRE, STATE_RESUME);
                gFireQueue.remove(unit);
            }
        }
        return;
    }
    if (gFireQueue.count() == 0) return;
    // Holds the shooter while its queue entry is removed. One head leaves per call, whether or not
    // it can still fire.
    SmartPointer head(gFireQueue.itemAt(0));
    gFireQueue.remove(head.get());
    auto* unit = head.as<UNITINFO>();
    if (unit->shots > 0 && unit->orders == ORDER_FIRE) {
        unit->replaceOrders(ORDER_FIRE, STATE_RESUME);
        return;
    }
    if (unit->shots == 0 && unit->orders == ORDER_FIRE) unit->restorePriorOrders();
    refreshPanelOf(unit);
}

bool TurnTowardTarget(UNITINFO* unit) {
    const bool turret = (unit->flags & kTurretSprite) != 0;
    const int current = turret ? unit->turret_angle : unit->angle;
    const int wanted = GetDirection(unit->MoveTo_grid_x - unit->grid_x, unit->MoveTo_grid_y - unit->grid_y);
    if (current != wanted && unit->unit_type != kShockTank && unit->unit_type != kEwPod) {
        // Takes the shorter way round, and a half turn goes upward. From 6 to 1 the difference is
        // 3 modulo 8, so the next facing is 7; from 0 to 5 it is 5, so the next is also 7.
        const int next = Mod8(wanted - current) <= 4 ? Mod8(current + 1) : Mod8(current - 1);
        if (turret) {
            unit->turnTurret(uint8_t(next), true);
        } else {
            unit->turnToward(uint8_t(next));
        }
        return false;
    }
    unit->replaceOrders(ORDER_FIRE, STATE_AIMED);
    // Taking aim reveals the shooter to the other active teams whose sight count on its square is
    // not zero.
    const int square = unit->grid_y * gMapWidth + unit->grid_x;
    for (int other = 0; other < kPlayerTeamCount; ++other) {
        const TeamRecord& record = gTeams[other];
        if (other == unit->team || record.kind == kTeamNone) continue;
        if (square >= 0 && size_t(square) < record.sight_counts.size() && record.sight_counts[size_t(square)] != 0) {
            unit->revealToTeam(other);
        }
    }
    return true;
}
