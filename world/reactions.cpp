// Reaction fire: the movers of each team, the per-step reaction check across the teams and
// the reaction token that orders the checks of teams played on different machines.
#include "world/reactions.h"

#include <algorithm>
#include <cstdio>

#include "world/computerplayer.h"
#include "world/unithelpers.h"
#include "world/floodfill.h"
#include "core/settings.h"
#include "world/gamestate.h"
#include "world/attackrules.h"
#include "world/autotargets.h"
#include "world/moveorders.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

uint8_t gReactionPending = 0;

namespace {

/** An advancing reactor reaches this many squares beyond its weapon range. */
constexpr int32_t kAdvanceReach = 4;
/** An Infiltrator disabling or stealing must stand on or beside the mover. */
constexpr int32_t kInfiltratorReach = 1;
/** Every reach covers at least the diagonal neighbours. */
constexpr int32_t kMinSquaredReach = 2;
/** Kinds of LogAndShowMessage and the voice of a reaction out of view. */
constexpr int kReactionMessageKind = 1;
constexpr int16_t kReactionVoice = 2087;

bool isRealTime() { return gPlayMode == kPlayRealTime; }


/** The reactor's team sees the mover (the alien team sees everything but mines). */
bool teamSees(int team, const UNITINFO* mover) { return IsUnitVisibleToTeam(mover, team); }

void reportReaction(UNITINFO* reactor, UNITINFO* mover) {
    char text[160];
    std::snprintf(text, sizeof text, "%s at [%i,%i] reacting to enemy %s at [%i,%i].", reactor->type().singularName,
                  reactor->grid_x + 1, reactor->grid_y + 1, mover->type().singularName, mover->grid_x + 1,
                  mover->grid_y + 1);
    LogAndShowMessage(text, kReactionMessageKind, reactor, int32_t(PackSquare(reactor->grid_x, reactor->grid_y)));
    if (gSelectedUnit.get() != reactor && !IsUnitInView(reactor)) {
        gDeferredUiUpdate.firstVoice = kReactionVoice;
        gDeferredUiUpdate.lastVoice = kReactionVoice;
        gDeferredUiUpdate.request(kDeferPlayVoice);
    }
}

void emptyMovers() {
    for (IndexedList& movers : gReactionMovers) movers.clear();
}

}  // namespace

void NoteReactionMover(UNITINFO* unit) {
    if (gSettings.getInt(kSettingDisableFire) != 0) return;
    if (!IsValidUnitType(unit->unit_type) || !(unit->type().flags & kSelectable)) return;
    if (unit->team >= kTeamSlotCount) return;
    IndexedList& movers = gReactionMovers[unit->team];
    if (!movers.contains(unit)) movers.prepend(unit);
    gReactionPending = 1;
}

bool ListHasTargetInReach(const SmartList& list, int team, UNITINFO* attacker, int32_t squaredReach) {
    return AnyUnitInList(list, [&](UNITINFO* unit) {
        return unit->team == team && SquaredDistanceBetweenUnits(attacker, unit) <= squaredReach &&
               CanUnitAttackUnit(attacker, unit);
    });
}

bool CanThreatenTeam(UNITINFO* attacker, int team) {
    const int32_t range = WeaponRangeOf(attacker);
    const int32_t reach = range * range;
    return ListHasTargetInReach(gMobileUnits, team, attacker, reach) ||
           ListHasTargetInReach(gAirEffectUnits, team, attacker, reach) ||
           ListHasTargetInReach(gBuildingUnits, team, attacker, reach);
}

void ClearDelayedReactions(const SmartList& list) {
    AnyUnitInList(list, [](UNITINFO* unit) {
        if (unit->hits > 0) unit->delayed_reaction = 0;
        return false;
    });
}

bool AnyUnitFiring() {
    const auto firing = [](UNITINFO* unit) { return unit->orders == ORDER_FIRE; };
    return AnyUnitInList(gAirEffectUnits, firing) || AnyUnitInList(gMobileUnits, firing) || AnyUnitInList(gBuildingUnits, firing);
}

void EndReactionRound() {
    gReactionPending = 0;
    ClearDelayedReactions(gMobileUnits);
    ClearDelayedReactions(gAirEffectUnits);
    emptyMovers();
}

void ForgetReactionMovers() {
    gReactionPending = 0;
    emptyMovers();
}

bool TryReaction(UNITINFO* reactor, UNITINFO* mover) {
    if (reactor->shots == 0 || reactor->delayed_reaction || reactor->fire_delay > 0) return false;
    if (mover->damage_pending) return false;
    if (!CanUnitAttackUnit(reactor, mover) || !reactor->isWorthAttacking(mover)) return false;

    const int32_t range = WeaponRangeOf(reactor);
    int32_t reach = range;
    if (reactor->unit_type == kInfiltrator &&
        (reactor->auto_fire == kAutoFireDisable || reactor->auto_fire == kAutoFireSteal)) {
        reach = kInfiltratorReach;
    }
    bool advance = false;
    const bool canMove = (reactor->flags & (kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit)) != 0;
    if (TeamKindOf(reactor->team) == kTeamLocalHuman && reactor->auto_move == kAutoMoveAdvance && canMove) {
        if (reactor->auto_fire != kAutoFireAll || CanThreatenTeam(mover, reactor->team)) {
            reach = std::max<int32_t>(reach + kAdvanceReach, WeaponRangeOf(mover));
            advance = true;
        }
    }
    if (SquaredDistanceBetweenUnits(reactor, mover) > std::max(reach * reach, kMinSquaredReach)) return false;
    const bool inRange = IsSquareInWeaponRange(reactor, mover->grid_x, mover->grid_y, range);
    if (!inRange && !advance) return false;

    SmartPointer keepReactor(reactor);
    SmartPointer keepMover(mover);
    reactor->engageTarget(mover);
    // The report tells of a shot; a pursuit toward the mover is not one.
    if (reactor->team == gLocalTeam && inRange) reportReaction(reactor, mover);
    return true;
}

bool CheckTeamReactions(int team) {
    const uint8_t kind = TeamKindOf(team);
    if (kind == kTeamNone || kind == kTeamEliminated) return false;
    if (gPendingEngagers[team].isNotNull()) {
        SmartPointer engager(gPendingEngagers[team]);
        EngagePursuitTarget(engager.as<UNITINFO>());
        if (!isRealTime()) return true;
    }
    for (int other = 0; other < kTeamSlotCount; ++other) {
        if (other == team) continue;
        const bool reacted = AnyUnitInList(gReactionMovers[other], [team](UNITINFO* mover) {
            if (!teamSees(team, mover)) return false;
            const auto tryUnit = [mover](UNITINFO* reactor) { return TryReaction(reactor, mover); };
            const auto tryTeamUnit = [team, mover](UNITINFO* reactor) {
                return reactor->team == team && TryReaction(reactor, mover);
            };
            return AnyUnitInList(gReactionMovers[team], tryUnit) || AnyUnitInList(gMobileUnits, tryTeamUnit) ||
                   AnyUnitInList(gAirEffectUnits, tryTeamUnit) || AnyUnitInList(gBuildingUnits, tryTeamUnit);
        });
        if (reacted) return true;
    }
    return false;
}

void RunReactionCheck() {
    const bool anyMover = std::any_of(std::begin(gReactionMovers), std::end(gReactionMovers),
                                      [](const SmartList& movers) { return movers.count() > 0; });
    const bool anyEngager = std::any_of(std::begin(gPendingEngagers), std::end(gPendingEngagers),
                                        [](const SmartPointer& engager) { return engager.isNotNull(); });
    if (!anyMover && !anyEngager) {
        gReactionPending = 0;
        return;
    }
    // A team number from outside (a saved game, a token) that names no slot starts at 0.
    if (gReactionTeam < 0 || gReactionTeam >= kTeamSlotCount) gReactionTeam = 0;
    const int start = gReactionTeam;
    // The token is one: while it names a team played at another machine, this machine waits
    // for it to come back. Checking its own teams meanwhile would hand on a second token
    // with the same count, which the other machine drops as stale, and the machines would
    // part on which team holds it. The movers and the pending flag stay for that check.
    if (!isRealTime() && gRemotePlay && TeamKindOf(start) == kTeamRemoteHuman) return;
    bool fired = false;
    int team = start;
    for (;;) {
        if (TeamKindOf(team) != kTeamRemoteHuman && CheckTeamReactions(team)) fired = true;
        team = (team + 1) % kTeamSlotCount;
        gReactionTeam = int16_t(team);
        if (!isRealTime() && TeamKindOf(team) == kTeamRemoteHuman) {
            if (fired) {
                gReactionPending = 1;
            } else {
                // "Already clear" is the flag as this check finds it here: a mover noted in
                // this step (or a fired token received) keeps the movers for another lap;
                // a lap with nothing new ends the round.
                const bool alreadyClear = gReactionPending == 0;
                gReactionPending = 0;
                if (alreadyClear) {
                    ClearDelayedReactions(gMobileUnits);
                    ClearDelayedReactions(gAirEffectUnits);
                    emptyMovers();
                }
            }
            ++gReactionTokenCount;
            if (gRemotePlay) RMT_SendTurnToken(team, fired ? 1 : 0, gReactionTokenCount);
            return;
        }
        if (!isRealTime() && fired) return;  // one reaction at a time
        if (team == start) {
            if (fired || AnyUnitFiring()) return;
            EndReactionRound();
            return;
        }
    }
}

void ReceiveReactionToken(int team, bool fired, int32_t count) {
    if (fired) gReactionPending = 1;
    if (count > gReactionTokenCount && team >= 0 && team < kTeamSlotCount) {
        gReactionTeam = int16_t(team);
        gReactionTokenCount = count;
    }
}
