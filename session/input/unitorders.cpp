// Unit orders from the game screen.
#include "session/input/unitorders.h"

#include <cstdio>

#include "core/settings.h"
#include "media/soundmanager.h"
#include "media/unitvoices.h"
#include "multiplayer/placeholders.h"
#include "session/input/actioncursor.h"
#include "session/input/gameinput.h"
#include "session/game/gamestart.h"
#include "session/mapview/mapframe.h"
#include "session/mapview/spycam.h"
#include "session/input/unitgroups.h"
#include "ui/cursors.h"
#include "ui/messagebox.h"
#include "ui/buildmenu.h"
#include "ui/transportmenu.h"
#include "ui/unitactionmenu.h"
#include "world/actionmenu.h"
#include "world/attackrules.h"
#include "world/building.h"
#include "world/deposits.h"
#include "world/explosions.h"
#include "world/gamestate.h"
#include "world/groupfollow.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitfinders.h"
#include "world/unithelpers.h"
#include "world/unitvalues.h"

namespace {

// Unit types the handlers name.
constexpr int kMaxGroupMembers = 8;
constexpr int kGameFileTraining = 1;
/** The state of a build placed by a right click in unit placement mode. */
constexpr int32_t kStateBuildOnObject = 22;

// Effects and voices.
constexpr int32_t kEffectRefused = 3238, kEffectClick = 3265;
constexpr int32_t kFirstSelectionVoice = 2058, kLastSelectionVoice = 2072;
constexpr int32_t kVoiceBuilding = 2060, kVoiceNoSpeed = 2061, kVoiceDamaged = 2062, kVoiceBadlyDamaged = 2063;
constexpr int32_t kVoiceBeingBuiltFirst = 2065, kVoiceBeingBuiltLast = 2066, kVoiceBuilt = 2067;
constexpr int32_t kVoiceClearing = 2068, kVoiceLayingMines = 2069, kVoiceLiftingMines = 2070, kVoiceAttacking = 2071;
// Lies outside the range 2058 to 2072 that PlaySelectionVoice stops, so selecting another unit
// does not cut this voice off there.
constexpr int32_t kVoiceResearchDone = 2103;
// Unit voice events.
constexpr int32_t kUnitVoiceSelected = 0, kUnitVoiceForeign = 1, kUnitVoiceAttack = 2, kUnitVoiceMove = 4;
constexpr int32_t kUnitVoiceBuild = 5;

constexpr uint32_t kMobileFlags = kMobileAirUnit | kMobileSeaUnit | kMobileLandUnit;
// Any one of these bits makes isDisabled true, which bars the action menu, repair, loading by land
// or sea transports and joining a group attack.
constexpr uint16_t kStatusNoOrders = kStatusDisabled | kStatusFrozen | kStatusUpgrading;

bool isMobile(const UNITINFO* u) { return (u->flags & kMobileFlags) != 0; }
bool isDisabled(const UNITINFO* u) { return (u->status & kStatusNoOrders) != 0; }
bool isCarrier(int32_t t) {
    return t == kApc || t == kSeaTransport || t == kAirTransport || t == kAlienSeaTransport || t == kAlienAirTransport;
}
bool isHumanTurnTeam() { return gTurnTeam < kTeamSlotCount && gTeams[gTurnTeam].kind == kTeamLocalHuman; }
UNITINFO* selected() { return gSelectedUnit.as<UNITINFO>(); }
void message(const char* text, int kind) { ShowMessage(text, kind, kind == 1 ? 1 : 0, 0, 0); }
int16_t capacityOf(const UNITINFO* u) {
    if (const auto* v = u->base_values.as<UnitValues>()) return v->storage;
    // A unit without values counts as having no room, so HandleLoadClick turns the load down.
    return 0;
}
/** Whether the unit may open its action menu now. */
bool mayOpenMenu(const UNITINFO* u) {
    // A land unit in STATE_BUILT has to be moved off its building site first
    // (HandleMoveCursorClick), so it gets no menu yet.
    return LocalPlayerMayAct() && !isDisabled(u) && !(u->status & kStatusOffMap) &&
           !((u->flags & kMobileLandUnit) && u->state == STATE_BUILT);
}
void redrawViews() {
    InvalidateMapView();
    MarkSpyCamViewDirty();
}
/** The next unit on the unit's square that the local team sees, or null. */
UNITINFO* nextSeenOnSquare(UNITINFO* unit) {
    UNITINFO* next = ReindexUnitAndFindBlocker(unit, unit->grid_x, unit->grid_y);
    return next && next != unit && TeamSeesUnit(next, gLocalTeam) ? next : nullptr;
}
void disarm(UNITINFO* u) {
    // Both modes change what the next click means: enter_mode in HandleMoveCursorClick,
    // targeting_mode in the fire and attack handlers. Clearing them returns clicks to their usual
    // meaning.
    u->enter_mode = 0;
    u->targeting_mode = 0;
}

/** What the unwinding of IssuePlayerOrder remembered. */
struct Remembered {
    bool move = false;
    bool fire = false;
    int32_t fireState = 0;
    bool build = false;
    bool unload = false;
};

// Tells which orders IssuePlayerOrder may peel off the unit before giving a new one. Orders not
// named here stay and end the unwinding.
bool unwinds(const UNITINFO* u) {
    switch (u->orders) {
    case ORDER_MOVE: case ORDER_MOVE_TO_ENTER: case ORDER_PURSUE: case ORDER_FIRE: case ORDER_DISABLE:
    case ORDER_STEAL: case ORDER_UNLOAD:
        return true;
    case ORDER_BUILD:
        // Only a build that is starting or waiting for resources is peeled off; in its other
        // states the build order stays where it is.
        return u->state == STATE_START || u->state == STATE_WAIT_RESOURCES;
    default:
        return false;
    }
}

}  // namespace

// The leader is simply the first unit of the group's list, so the order of joining matters. A unit
// without a group has no leader, not even itself.
UNITINFO* GetGroupLeader(const UNITINFO* unit) {
    if (!unit || !unit->group) return nullptr;
    SmartObject* first = unit->group->headItem();
    return first ? static_cast<UNITINFO*>(first) : nullptr;
}

// Peels interruptible orders off the unit, noting what was under way, then sets the cancelling
// orders, the new order and last whatever must be finished first. The final setOrders call decides
// the current order, so the sequence of these lines matters.
void IssuePlayerOrder(UNITINFO* unit, int32_t orders, int32_t state) {
    if (!unit) return;
    Remembered r;
    while (unwinds(unit)) {
        const int32_t o = unit->orders, s = unit->state;
        // Only a unit really between squares must finish its step; a move that was merely planned
        // is dropped.
        if (IsMoveOrder(o) && (s == STATE_MOVING || s == STATE_FINISH_STEP)) r.move = true;
        if (o == ORDER_FIRE) {
            // Assigned, not accumulated: if several fire orders are unwound, the last one reached
            // decides. A shot still in STATE_START is forgotten, a later stage is resumed below in
            // the same state.
            r.fire = s != STATE_START;
            r.fireState = s;
        }
        if (o == ORDER_BUILD) r.build = true;
        if (o == ORDER_UNLOAD) r.unload = true;
        // An empty stack leaves the unit idle rather than in the order being unwound.
        if (unit->prior_orders.count() == 0) {
            unit->resetOrders(ORDER_AWAIT, STATE_READY);
            break;
        }
        unit->restorePriorOrders();
    }
    // Taken after the unwinding and before any new order is set, so the network message carries
    // what the unit fell back to.
    const int32_t leftOrders = unit->orders, leftState = unit->state;
    CloseUnitActionMenu(0, 1);
    if (r.build) unit->setOrders(ORDER_BUILD, STATE_STOP_BUILD);
    if (r.unload) unit->setOrders(ORDER_UNLOAD, STATE_UNLOAD_CANCEL);
    unit->setOrders(orders, state);
    // Set after the player's order so that a unit caught between two squares completes its step
    // first.
    if (r.move) unit->setOrders(ORDER_MOVE, STATE_FINISH_STEP);
    if (r.fire) unit->setOrders(ORDER_FIRE, r.fireState);
    if (gRemotePlay)
        RMT_SendPlayerOrder(unit, orders, state, leftOrders, leftState, r.move, r.build, r.unload);
    // Units that are not selected stay silent, so a group order does not set off a voice for each
    // member.
    if (unit == selected()) {
        gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
        if (orders == ORDER_PURSUE) {
            PlayUnitVoice(unit, kUnitVoiceAttack);
        } else if ((orders == ORDER_MOVE || orders == ORDER_REPAIR || orders == ORDER_MOVE_TO_ENTER) &&
                   state != STATE_ROUTE_START && state != STATE_PLAN_NEAR) {
            PlayUnitVoice(unit, kUnitVoiceMove);
        }
    }
}

// Shared entry for moves, attacks and entering: it fills in the target and destination fields
// first, because IssuePlayerOrder takes only the order and state.
void GiveMoveOrder(int32_t orders, int32_t state, UNITINFO* unit, int16_t x, int16_t y) {
    if (!unit) return;
    // Only route planning keeps the waypoints gathered so far; for any other order they would
    // belong to an outdated route.
    if (state != STATE_ROUTE_START) unit->waypoints.clear();
    // An attack looks for something this unit can target itself, other orders for a target of its
    // group.
    UNITINFO* target = orders == ORDER_PURSUE ? FindTargetAt(unit, x, y, false) : FindGroupTargetAt(unit, x, y);
    if (!target) {
        // An attack on an empty square needs shots; a move needs none.
        if (orders == ORDER_PURSUE && unit->shots == 0) return;
        unit->fire_target.release();
    }
    // Written even when null, so that no target of an earlier order stays behind.
    unit->pursuit_target = target;
    unit->MoveTo_grid_x = x;
    unit->MoveTo_grid_y = y;
    // A unit on its way into another goes alone, so it leaves its group before the order is given.
    if (orders == ORDER_MOVE_TO_ENTER) unit->leaveGroup();
    IssuePlayerOrder(unit, orders, state);
    PlayCueForUnitState(unit);
}

// Sets a planned route or attack going. The other members are handled first, by copying the attack
// target or by following the leader, and the unit itself last, by giving it its present order
// again in STATE_PATH_RECEIVED.
void StartPlannedMove(UNITINFO* unit) {
    if (!unit) return;
    if (unit->group) {
        for (ListNode* node = unit->group->head(); node; node = node->nextNode()) {
            auto* member = node->item.as<UNITINFO>();
            if (!member || member == unit) continue;
            if (unit->orders == ORDER_PURSUE) {
                member->pursuit_target = unit->pursuit_target;
                member->issueOrders(ORDER_PURSUE, STATE_PATH_RECEIVED);
            } else {
                FollowGroupLeader(member);
            }
        }
    } else if (HasPathRequest(unit)) {
        // A single unit still waiting for its path cannot start yet, so the call has no effect.
        return;
    }
    unit->issueOrders(unit->orders, STATE_PATH_RECEIVED);
    redrawViews();
}

void ShowBuildProgress(UNITINFO* unit) {
    if (!unit) return;
    char text[256];
    const int t = unit->unit_type;
    if (t == kBulldozer || t == kAlienBulldozer) {
        if (gPlayMode == kPlayRealTime) {
            std::snprintf(text, sizeof text, "Clearing");
        } else {
            // build_time counts ticks; the division drops an unfinished turn, so less than one
            // full turn is shown as 0.
            std::snprintf(text, sizeof text, "Number of turns to clear site: %i.", unit->build_time / kTicksPerTurn);
        }
    } else if (unit->state == STATE_BUILT) {
        const char* name = unit->type().singularName;
        const auto* parent = unit->parent_unit.as<UNITINFO>();
        // A stationary parent means the unit stands in a factory, any other or no parent that it
        // stands on a construction site; only the wording depends on it.
        const bool factory = parent && (parent->flags & kStationary);
        std::snprintf(text, sizeof text,
                      factory ? "Finished building %s.  To move the %s out of the factory, click on a square with a "
                                "symbol in it."
                              : "Finished building %s.  To move the %s out of the construction site, click on a "
                                "square with a symbol in it.",
                      name, name);
    } else if (unit->build_list.count() > 0) {
        // The first entry of the list is the one being built. Its type is checked before it
        // indexes gUnitTypes, and a type out of range gives an empty name.
        const int32_t type = unit->build_list.at<BuildListEntry>(0).type;
        const char* name = type >= 0 && type < kUnitTypeCount ? gUnitTypes[type].singularName : "";
        // A halted build reports the time it has left; a running one is worked out anew from the
        // present build rate.
        if (unit->orders == ORDER_HALT_BUILD || unit->orders == ORDER_BUILD_WAITING) {
            std::snprintf(text, sizeof text, "Was building %s, with %i turns to completion.", name,
                          unit->build_time / kTicksPerTurn);
        } else {
            int16_t turns = 0;
            unit->getTurnsToBuild(type, unit->build_rate, &turns);
            std::snprintf(text, sizeof text, "Currently building: %s.\nTurns to completion: %i.", name, turns);
        }
    } else {
        return;
    }
    ShowMessage(text, 0, 0, 0, 0);
}

void ShowUnitTrainingText(UNITINFO* unit) {
    if (!unit || !IsValidUnitType(unit->unit_type)) return;
    const char* text = gUnitTypes[unit->unit_type].description;
    if (text && *text) ShowMessage(text, 0, 0, 0, 0);
}

void ShowUnitHints(UNITINFO* unit) {
    if (!unit) return;
    if (gSettings.getInt(kSettingGameFileType) == kGameFileTraining) ShowUnitTrainingText(unit);
    if (unit->orders == ORDER_BUILD || unit->orders == ORDER_CLEAR || unit->orders == ORDER_BUILD_WAITING)
        ShowBuildProgress(unit);
}

// The tests run from most to least urgent and the first that fits decides: no speed left, damage,
// then the current order, a research notice and last the unit's ordinary voice.
void PlaySelectionVoice(UNITINFO* unit) {
    if (!unit) return;
    gSoundManager.stopVoice(kFirstSelectionVoice, kLastSelectionVoice);
    auto voice = [](int32_t first, int32_t last, int16_t priority) { gSoundManager.playVoice(first, last, priority); };
    const bool mobile = isMobile(unit);
    if (mobile && unit->speed == 0) {
        voice(kVoiceNoSpeed, kVoiceNoSpeed, 30);
        return;
    }
    // Multiplying avoids the loss of integer division. With max_hits 24, 13 hits pass as healthy,
    // 7 to 12 are damaged and 6 or fewer badly damaged.
    if ((mobile || (unit->flags & kStationary)) && unit->hits * 2 <= unit->max_hits) {
        if (unit->voice_class != 0) {
            PlayUnitVoice(unit, kUnitVoiceSelected);
        } else if (unit->hits * 4 > unit->max_hits) {
            voice(kVoiceDamaged, kVoiceDamaged, 40);
        } else {
            voice(kVoiceBadlyDamaged, kVoiceBadlyDamaged, 45);
        }
        return;
    }
    const int32_t o = unit->orders;
    if (o == ORDER_PURSUE) {
        voice(kVoiceAttacking, kVoiceAttacking, 50);
    } else if ((o == ORDER_AWAIT || o == ORDER_MOVE) && (unit->laying_state == 1 || unit->laying_state == 2)) {
        voice(unit->laying_state == 2 ? kVoiceLayingMines : kVoiceLiftingMines,
              unit->laying_state == 2 ? kVoiceLayingMines : kVoiceLiftingMines, 10);
    } else if (o == ORDER_CLEAR) {
        voice(kVoiceClearing, kVoiceClearing, 10);
    } else if (o == ORDER_BUILD) {
        // Tested before the unit's state because this bit concerns the unit under construction,
        // while the other two cases speak for a build order in general.
        if (unit->status & kStatusBeingBuilt) {
            voice(kVoiceBeingBuiltFirst, kVoiceBeingBuiltLast, 50);
        } else if (unit->state == STATE_BUILT) {
            voice(kVoiceBuilt, kVoiceBuilt, 50);
        } else {
            voice(kVoiceBuilding, kVoiceBuilding, 20);
        }
    } else if ((unit->unit_type == kResearchCenter || unit->unit_type == kResearchStations) &&
               unit->team < kTeamSlotCount && unit->research_topic >= 0 && unit->research_topic < kResearchTopicCount &&
               gTeams[unit->team].research[unit->research_topic].notice) {
        // Cleared as it is announced, so each notice is spoken once.
        gTeams[unit->team].research[unit->research_topic].notice = 0;
        voice(kVoiceResearchDone, kVoiceResearchDone, 10);
    } else if (mobile) {
        PlayUnitVoice(unit, kUnitVoiceSelected);
    }
}

// Does not ask whether the local player may act; SelectOwnUnit checks that before calling. False
// also means that the unit has no action to offer.
bool OpenActionMenuIfAllowed(UNITINFO* unit) {
    if (!unit || isDisabled(unit) || (unit->status & kStatusOffMap)) return false;
    if ((unit->flags & kMobileLandUnit) && unit->state == STATE_BUILT) return false;
    // Fills gUnitActionMenu, so it has to run before the menu is opened.
    if (BuildUnitActionList(unit) == 0) return false;
    OpenUnitActionMenu(unit);
    return true;
}

void SelectOwnUnit(UNITINFO* unit) {
    if (!unit) return;
    CloseUnitActionMenu(0, 1);
    InvalidateMapView();
    SelectUnit(unit);
    // Out of turn the unit is still selected, with hints and voice, but neither pause nor menu
    // follows.
    if (unit->team == gTurnTeam && isHumanTurnTeam()) {
        if (!(unit->flags & kStationary)) {
            // Only an idle unit is likely to be waiting for an order, so a unit busy with
            // something else does not stop the game.
            if (unit->orders == ORDER_AWAIT) BeginSelectionPause();
        } else if (LocalPlayerMayAct()) {
            OpenActionMenuIfAllowed(unit);
        }
    }
    ShowUnitHints(unit);
    PlaySelectionVoice(unit);
}

void SelectForeignUnit(UNITINFO* unit) {
    if (!unit) return;
    // A repeated click on the selected unit moves on to another visible unit on the same square,
    // if there is one.
    if (unit == selected())
        if (UNITINFO* next = nextSeenOnSquare(unit)) unit = next;
    CloseUnitActionMenu(0, 1);
    InvalidateMapView();
    SelectUnit(unit);
    EndSelectionPause();
    if (unit->voice_class != 0) PlayUnitVoice(unit, kUnitVoiceForeign);
}

// Filters a click before the cursor's own action. True means the caller should go on with that
// action; false means the click was used up here by a selection or by group editing. Without Shift
// it may return true with a null target, so callers check for that.
bool HandleUnitClick(UNITINFO* sel, UNITINFO* target, int16_t, int16_t) {
    if (target && target->team != gLocalTeam) {
        SelectForeignUnit(target);
        return false;
    }
    // While the local player may not act, a click can select units but not order them.
    if (!LocalPlayerMayAct()) {
        if (target) SelectOwnUnit(target);
        return false;
    }
    if (!gGameInput.shift || !sel || !target) return true;
    // Shift: group editing.
    if (GetGroupLeader(target) == sel && target != sel) {
        // Shift-clicking a follower of the selected leader takes it out of the group.
        target->leaveGroup();
    } else if (target != sel && isMobile(target) && isMobile(sel) && target->state == STATE_READY &&
               sel->state == STATE_READY && (!sel->group || sel->group->count() < kMaxGroupMembers)) {
        // The target leaves its old group first, so that it is never listed in two. A group that
        // already has eight members takes no ninth.
        target->leaveGroup();
        if (!sel->group) sel->joinGroup(sel);  // the selected unit leads a new group
        target->joinGroup(sel);
        // Membership has changed, so the offsets must be set again for the group to keep a
        // consistent formation.
        ResetGroupOffsets(GetGroupLeader(sel), false);
    }
    RefreshMapOverlay();
    redrawViews();
    return false;
}

void HandleRepairClick(UNITINFO* unit, UNITINFO* target) {
    if (!unit || !target) return;
    if (isDisabled(target)) {
        PlayEffectSound(kEffectRefused);
        message("Unable to repair disabled units.", 1);
        return;
    }
    // parent_unit carries the repair target, so it must be set before the order starts.
    unit->parent_unit = target;
    IssuePlayerOrder(unit, ORDER_REPAIR, STATE_START);
}

// Loading works in three ways: an air transport goes to the unit, a ready unit on the transport's
// own square enters at once, and any other unit moves to the transport.
void HandleLoadClick(int16_t x, int16_t y, UNITINFO* unit) {
    UNITINFO* transport = selected();
    if (!unit || !transport || !HandleUnitClick(transport, unit, x, y)) return;
    // A full transport ignores the click without a message.
    if (transport->storage >= capacityOf(transport)) return;
    // Tested before the check for disabled units, so an air transport is sent to those as well.
    if (transport->unit_type == kAirTransport || transport->unit_type == kAlienAirTransport) {
        transport->parent_unit = unit;
        GiveMoveOrder(ORDER_MOVE, STATE_START, transport, x, y);
    } else if (isDisabled(unit)) {
        message("Unable to load disabled units.", 1);
        return;
    } else if (unit->grid_x == transport->grid_x && unit->grid_y == transport->grid_y && unit->state == STATE_READY) {
        unit->parent_unit = transport;
        unit->issueOrders(ORDER_LAND, STATE_START);
    } else {
        GiveMoveOrder(ORDER_MOVE_TO_ENTER, STATE_START, unit, transport->grid_x, transport->grid_y);
    }
    EndSelectionPause();
}

void HandleOpenUnitClick(UNITINFO* sel, UNITINFO* target, int16_t, int16_t) {
    if (!target) return;
    if (!sel) {
        SelectOwnUnit(target);
        return;
    }
    if (target == sel) {
        // A follower clicked on its own drops out of the group; a leader keeps its group.
        if (GetGroupLeader(sel) && GetGroupLeader(sel) != sel) sel->leaveGroup();
        ShowUnitHints(sel);
        // Repeated clicks on the selected unit alternate: with the menu closed they open the menus
        // that apply, with the menu open they close it and pass on to the next visible unit on the
        // square.
        if (!IsUnitActionMenuOpen()) {
            if (mayOpenMenu(sel) && BuildUnitActionList(sel) > 0) OpenUnitActionMenu(sel);
            if (sel->team == gLocalTeam) {
                if ((sel->flags & kConstructorUnit) && (sel->flags & kMobileLandUnit) && !IsBuildMenuOpen()) {
                    OpenBuildMenu(sel);
                } else if (isCarrier(sel->unit_type) && !IsTransportActivateMenuOpen()) {
                    OpenTransportActivateMenu(sel);
                }
            }
            return;
        }
        CloseUnitActionMenu(0, 1);
        UNITINFO* next = nextSeenOnSquare(sel);
        if (!next) return;
        target = next;
        if (target->team != gLocalTeam) {
            SelectForeignUnit(target);
            return;
        }
    }
    // Reached only when another unit is to be selected; the old selection leaves its group, even
    // as leader.
    sel->leaveGroup();
    CloseUnitActionMenu(0, 1);
    redrawViews();
    SelectOwnUnit(target);
}

// Sends the members that can hit the target after it. The selected unit is skipped because the
// calling handler deals with its order itself.
void OrderGroupAttack(UNITINFO* unit, UNITINFO* target, int16_t x, int16_t y) {
    if (!unit || !unit->group || !target) return;
    const uint32_t square = uint32_t(PackSquare(x, y));
    for (ListNode* node = unit->group->head(); node; node = node->nextNode()) {
        auto* m = node->item.as<UNITINFO>();
        if (!m || m == selected() || m->orders == ORDER_EXPLODE || m->state == STATE_EXPLODING || isDisabled(m))
            continue;
        // A theft or disabling attempt that has got past its start is not interrupted.
        if ((m->orders == ORDER_STEAL || m->orders == ORDER_DISABLE) && m->state != STATE_START) continue;
        if (m->orders == ORDER_LOAD || m->orders == ORDER_SCALE) continue;
        if (!CanUnitAttackUnitAt(m, target, square)) continue;
        GiveMoveOrder(ORDER_PURSUE, STATE_START, m, x, y);
    }
}

void HandleFireClick(int16_t x, int16_t y) {
    UNITINFO* sel = selected();
    if (!sel) return;
    sel->MoveTo_grid_x = x;
    sel->MoveTo_grid_y = y;
    UNITINFO* target = FindClickTargetAt(sel, x, y);
    // Without a target only a unit in targeting mode with an attack value may fire at the bare
    // square; otherwise the selected unit gets no order.
    if (target || (sel->targeting_mode && sel->attack > 0)) GiveMoveOrder(ORDER_PURSUE, STATE_READY, sel, x, y);
    // The selected unit may be unable to hit what others in its group can, so a second search is
    // made on the group's behalf.
    if (sel->group) OrderGroupAttack(sel, target ? target : FindClickGroupTargetAt(sel, x, y), x, y);
    EndSelectionPause();
}

void HandleAttackClick(int16_t x, int16_t y) {
    UNITINFO* sel = selected();
    if (!sel) return;
    // Painted marks take precedence: the click then sends the formation off instead of attacking.
    if (gFormationMarks.active && GetGroupLeader(sel)) {
        CommitFormationMove();
        return;
    }
    UNITINFO* target = FindClickTargetAt(sel, x, y);
    const bool attack = target || (sel->targeting_mode && sel->attack > 0);
    // While a route is being planned, the click turns the plan into an attack. ORDER_PURSUE must
    // be issued before StartPlannedMove, which reads the unit's order to decide whether the
    // members attack too.
    if (sel->state == STATE_ROUTE) {
        if (attack) {
            sel->pursuit_target = target;
            sel->issueOrders(ORDER_PURSUE, STATE_START);
            StartPlannedMove(sel);
        }
    } else if (attack) {
        GiveMoveOrder(ORDER_PURSUE, STATE_START, sel, x, y);
    }
    if (!target) target = FindClickGroupTargetAt(sel, x, y);
    // Does nothing without a group or when both searches found no target.
    OrderGroupAttack(sel, target, x, y);
}

// One cursor serves four cases, tested in this order: a building picks the exit path for its
// product, a unit in enter mode goes into another, a newly built unit leaves its site, and the
// rest simply move.
void HandleMoveCursorClick(int16_t x, int16_t y, UNITINFO* unit) {
    UNITINFO* sel = selected();
    if (!sel) return;
    if (sel->flags & kStationary) {
        RequestFactoryExitPath(sel, x, y);
    } else if (sel->enter_mode) {
        UNITINFO* into = unit ? unit : FindEnterableUnitAt(sel, x, y);
        if (into) GiveMoveOrder(ORDER_MOVE_TO_ENTER, STATE_START, sel, into->grid_x, into->grid_y);
        // Enter mode lasts for one click, whether or not something to enter was found.
        sel->enter_mode = 0;
    } else if (sel->state == STATE_BUILT) {
        CloseUnitActionMenu(0, 1);
        redrawViews();
        sel->MoveTo_grid_x = x;
        sel->MoveTo_grid_y = y;
        sel->issueOrders(ORDER_ACTIVATE, STATE_MOVING);
    } else {
        GiveMoveOrder(ORDER_MOVE, STATE_START, sel, x, y);
    }
}

void HandleSelectClick(int16_t x, int16_t y, UNITINFO* own, UNITINFO* foreign, int32_t kind) {
    UNITINFO* sel = selected();
    // A click with no order to give first cancels the selected unit's modes and any building site
    // under the pointer; if a site was removed, the click ends there.
    if (kind == kCursorNoOrder && sel && sel != foreign) {
        disarm(sel);
        if (HandleBuildSiteClick(sel, x, y, 1)) return;
    }
    // An own unit has priority on a shared square, unless the foreign unit is already selected;
    // then SelectForeignUnit can step on to the next one.
    if ((!own && foreign) || (foreign && sel == foreign)) {
        if (gLockScanRange) {
            // Toggles: a unit that remove does not find in the list is added.
            if (!gFollowedEnemyUnits.remove(foreign)) gFollowedEnemyUnits.append(foreign);
            redrawViews();
        } else {
            SelectForeignUnit(foreign);
        }
        return;
    }
    if (own) SelectOwnUnit(own);
}

void HandleMoveClick(int16_t x, int16_t y, bool rightPress, bool rightRelease) {
    UNITINFO* sel = selected();
    if (!sel || HasPathRequest(sel)) return;
    if (rightPress) {
        ToggleFormationMark(x, y);
        return;
    }
    if (rightRelease) {
        // Ends the stroke, so the next right press chooses anew between painting and erasing.
        if (sel->group) gFormationMarks.editMode = kMarksNotEditing;
        return;
    }
    // A second click on the planned destination confirms it. If the route was planned to (20, 14),
    // clicking (20, 14) again advances to the waypoints, while another square plans further.
    if (sel->state == STATE_ROUTE && sel->MoveTo_grid_x == x && sel->MoveTo_grid_y == y) {
        ResetFormationMarks();
        if (!sel->group) {
            sel->advanceWaypoint();
        } else if (sel->waypoints.count() < 2) {
            ResetGroupOffsets(GetGroupLeader(sel), false);
        } else {
            for (ListNode* node = sel->group->head(); node; node = node->nextNode())
                if (auto* m = node->item.as<UNITINFO>()) m->advanceWaypoint();
        }
        redrawViews();
        return;
    }
    UNITINFO* leader = GetGroupLeader(sel);
    if (gFormationMarks.active && leader) {
        // Must run before the next line, which reads the destination it stores in the leader.
        AssignFormationMarks();
        GiveMoveOrder(ORDER_MOVE, STATE_START, leader, leader->MoveTo_grid_x, leader->MoveTo_grid_y);
        return;
    }
    // STATE_ROUTE_START makes GiveMoveOrder keep the waypoints, so successive clicks belong to one
    // route.
    GiveMoveOrder(ORDER_MOVE, STATE_ROUTE_START, sel, x, y);
}

// Removes a listed site under the click, cancels the placement, or adds the placement to the build
// plan. For builders 1 means that a listed site was hit, and 0 is returned even after a successful
// placement; carriers return the result of ReleaseUnitAtSquare.
int HandleBuildSiteClick(UNITINFO* unit, int16_t x, int16_t y, int cancel) {
    if (!unit) return 0;
    if (isCarrier(unit->unit_type)) return ReleaseUnitAtSquare(unit, x, y, cancel);
    int16_t index = 0, size = 0;
    if (unit->findBuildSiteAt(x, y, &index, &size)) {
        if (index >= 0 && index < unit->build_list.count()) {
            // The low 16 bits hold x and the high 16 bits y: 0x00030005 is square (5, 3). It is
            // read before the entry is removed, because the marker on the map has to go as well.
            const int32_t site = unit->build_list.at<BuildListEntry>(index).site;
            RemoveMarkerAt(int16_t(site & 0xFFFF), int16_t(site >> 16));
            unit->build_list.data()->removeAt(index);
        }
        return 1;
    }
    auto* placement = gPlacementUnit.as<UNITINFO>();
    if (cancel) {
        // The placement unit exists only as a preview on the map, so cancelling takes it off the
        // map before the pointer is released.
        if (placement) RemoveUnit(placement);
        gPlacementUnit.release();
        return 0;
    }
    if (!placement) return 0;
    const int32_t t = placement->unit_type;
    if (t == kMiningStation || t == kMaterialHarvester || t == kGoldMiningStation || t == kGoldHarvester) {
        int16_t raw = 0, gold = 0;
        SumMineralsAround(placement->grid_x, placement->grid_y, &raw, &gold, true, unit->team);
        // Each kind of mine needs its own mineral: gold alone does not make a site fit for a
        // mining station.
        if ((t == kMiningStation || t == kMaterialHarvester) && raw == 0) {
            message("Notice:\nUnable to mine at this site due to\ninsufficient raw materials underground.\nClick "
                    "Survey button to view all resources.",
                    0);
            return 0;
        }
        if ((t == kGoldMiningStation || t == kGoldHarvester) && gold == 0) {
            message("This site has no gold available.", 0);
            return 0;
        }
    }
    // The builder is sent to the placement unit's square; the clicked square served only to look
    // for an existing site.
    unit->MoveTo_grid_x = placement->grid_x;
    unit->MoveTo_grid_y = placement->grid_y;
    AddSelectedToBuildPlan();
    const int32_t o = unit->orders;
    // A unit already building or moving just has its plan extended; any other starts on it now,
    // without its old path.
    if (o != ORDER_BUILD && o != ORDER_MOVE && o != ORDER_BUILD_WAITING && o != ORDER_POSITION_TAPE) {
        unit->path.release();
        unit->issueOrders(ORDER_BUILD, STATE_START);
        PlayUnitVoice(unit, kUnitVoiceBuild);
        EndSelectionPause();
    }
    return 0;
}

void HandleClearClick(UNITINFO* unit, int16_t x, int16_t y) {
    if (!unit) return;
    // Rubble is preferred to a tree on the same square.
    UNITINFO* rubble = FindClearableRubbleAt(unit->team, x, y);
    if (!rubble) rubble = FindTreeAt(x, y);
    if (!rubble) return;
    const int32_t tape = (rubble->flags & kBuilding) ? kLargeTape : kSmallTape;
    SmartPointer marker = CreateUnitInside(tape, gLocalTeam, rubble->grid_x, rubble->grid_y, unit);
    if (!marker.isNull()) gBuildMarkers.append(marker.get());
    BuildListEntry entry;
    entry.type = rubble->unit_type;
    // Uses the rubble's own square, which need not be the one clicked when it covers several.
    entry.site = PackSquare(rubble->grid_x, rubble->grid_y);
    unit->build_list.append(&entry);
    const int32_t o = unit->orders;
    // As with building, a unit already clearing or on its way only gets a longer list.
    if (o != ORDER_CLEAR && o != ORDER_MOVE && o != ORDER_POSITION_TAPE) {
        unit->path.release();
        unit->issueOrders(ORDER_CLEAR, STATE_START);
        EndSelectionPause();
    }
}

void HandlePlacementClick(UNITINFO* own, int16_t x, int16_t y, bool rightRelease, int32_t kind) {
    // The right button starts a build on an existing unit, or else on a ground object; the left
    // one creates a new unit.
    if (rightRelease) {
        UNITINFO* on = own ? own : FindGroundObjectAt(x, y);
        if (on) on->issueOrders(ORDER_BUILD, kStateBuildOnObject);
        return;
    }
    if (kind != kCursorPointer) return;
    UNITINFO* unit = PlaceNewUnit(gLocalTeam, gGameInput.placementType, x, y, 0);
    // The new unit's id goes with the message so that it can be identified in the network game.
    if (unit && gRemotePlay) RMT_SendUnitCreated(gLocalTeam, gGameInput.placementType, PackSquare(x, y), unit->id);
}

// The selected unit is dealt with first: a foreign one shows its status screen, an own one toggles
// its menu. After that come an empty square, a foreign unit and an own unit.
void HandleRightClick(int16_t x, int16_t y, UNITINFO* own, UNITINFO* foreign, int32_t kind) {
    UNITINFO* sel = selected();
    if (sel && sel == foreign) {
        ShowUnitStatusScreen(sel);
        return;
    }
    if (sel && sel == own) {
        if (IsUnitActionMenuOpen()) {
            CloseUnitActionMenu(0, 1);
        } else if (mayOpenMenu(sel) && BuildUnitActionList(sel) > 0) {
            OpenUnitActionMenu(sel);
        }
        return;
    }
    if (!own && !foreign) {
        if (!sel) return;
        // On an empty square the right button cancels modes and placement, except under the move
        // cursor, where a ready unit plans a move instead.
        if (kind != kCursorMove) {
            disarm(sel);
            sel->cursor = 0;
            gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
            HandleBuildSiteClick(sel, x, y, 1);
        } else if (sel->state == STATE_READY) {
            GiveMoveOrder(ORDER_MOVE, STATE_PLAN_NEAR, sel, x, y);
        }
        return;
    }
    if (!own) {
        if (sel && HandleBuildSiteClick(sel, x, y, 1)) return;
        if (gLockScanRange) {
            gFollowedEnemyUnits.remove(foreign);
            // Removing before appending keeps the unit in the list just once; unlike the left
            // click in HandleSelectClick, this never stops following it.
            gFollowedEnemyUnits.append(foreign);
            redrawViews();
        }
        SelectForeignUnit(foreign);
        return;
    }
    if (sel && HandleBuildSiteClick(sel, x, y, 1)) return;
    SelectOwnUnit(own);  // an idle mobile unit starts the selection pause there
    // SelectOwnUnit opens the menu only for stationary units, so mobile ones get theirs here.
    if (!IsUnitActionMenuOpen() && mayOpenMenu(own) && BuildUnitActionList(own) > 0) OpenUnitActionMenu(own);
}

void HandleMapClick(uint32_t bits, int32_t kind) {
    const bool rightPress = (bits & kInputRightDown) != 0;
    const bool rightRelease = (bits & kInputRightUp) != 0;
    const bool release = (bits & kInputUpBits) != 0;
    if (bits & kInputLeftDown) return;  // actions fire on release
    // Only the planned-move cursor uses the right press, to paint formation marks; elsewhere the
    // right button acts on release.
    if (rightPress && kind != kCursorPlannedMove) return;
    if (release) PlayEffectSound(kEffectClick);
    if (gMessagePopupShown) HideMessagePopup();
    const int16_t x = gGameInput.squareX, y = gGameInput.squareY;
    if (gGameState == kGameStateSetup) {
        HandleStartLocationClick(x, y);
        return;
    }
    UNITINFO* own = FindTeamUnitOfKindAt(x, y, gLocalTeam, kSelectable);
    UNITINFO* foreign = FindVisibleEnemyAt(gLocalTeam, x, y, kSelectable);
    if (gGameInput.placementMode) {
        HandlePlacementClick(own, x, y, rightRelease, kind);
        return;
    }
    // Under the planned-move cursor the release must reach HandleMoveClick to end the painting
    // stroke, so it is not treated as a general right click.
    if (rightRelease && kind != kCursorPlannedMove && kind != kCursorPointer) {
        HandleRightClick(x, y, own, foreign, kind);
        return;
    }
    UNITINFO* sel = selected();
    switch (kind) {
    case kCursorRepair:
        // Uses the unit the cursor was chosen for, not the one found on the square, so the order
        // matches what the player was shown.
        if (HandleUnitClick(sel, gGameInput.cursorTarget.as<UNITINFO>(), x, y))
            HandleRepairClick(sel, gGameInput.cursorTarget.as<UNITINFO>());
        EndSelectionPause();
        break;
    case kCursorTakeIn: HandleLoadClick(x, y, own); break;
    case kCursorOwnUnit:
        if (HandleUnitClick(sel, own, x, y)) HandleOpenUnitClick(sel, own, x, y);
        break;
    case kCursorFire: HandleFireClick(x, y); break;
    case kCursorAttack: HandleAttackClick(x, y); break;
    case kCursorMove: HandleMoveCursorClick(x, y, own); break;
    case kCursorNoOrder:
    case kCursorAttackImpossible: HandleSelectClick(x, y, own, foreign, kind); break;
    case kCursorPlannedMove: HandleMoveClick(x, y, rightPress, rightRelease); break;
    // The last argument is the cancel flag: 0 places the pending building, 1 in the next case only
    // removes.
    case kCursorPlace: HandleBuildSiteClick(sel, x, y, 0); break;
    case kCursorRemoveSite:
        if (sel && sel != foreign) HandleBuildSiteClick(sel, x, y, 1);
        break;
    case kCursorClearRubble: HandleClearClick(sel, x, y); break;
    default: break;
    }
}
