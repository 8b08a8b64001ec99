// The seven team records (gTeams: red, green, blue, gray, yellow, magenta and the alien team).
#include "world/teams.h"

#include "world/computerplayer.h"
#include "world/unitcensus.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/gamestate.h"
#include "world/actionmenu.h"
#include "world/deposits.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"

namespace {

/** Unit types that CreateUnit treats specially. */

/** Buildings that mine the deposits under them. */
bool isMiningBuilding(int32_t type) { return type == kGoldMiningStation || type == kMiningStation || type == kMaterialHarvester || type == kGoldHarvester; }


/** Cargo holders start empty whatever their base storage says. */
bool isCargoHolder(int32_t type) {
    switch (type) {
    case 2: case 3: case 4:      // Depot, Hangar, Dock
    case 48:                     // APC
    case 56:                     // Sea Transport
    case 61:                     // Air Transport
    case 70: case 71: case 72:   // Hive, Nest, Sea Pen
    case 95:                     // Incubator
    case 103: case 106:          // alien sea and air transports
        return true;
    default:
        return false;
    }
}

/** Builders whose images end before their firing (working) images. */
bool isBuilder(int32_t type) {
    return type == kConstructor || type == kAlienConstructor || type == kEngineer || type == kAlienEngineer || type == kRepairUnit;
}

}  // namespace

// Takes up the count where the team's last id left off, so a freed id is normally not handed out
// again until the counter has come round. For team 2 at counter 8190 the next value 8191 wraps to
// 1, and the id tried is 2 * 8192 + 1 = 16385.
uint16_t NextUnitId(uint8_t team) {
    TeamRecord& record = gTeams[team];
    // 8190 tries visit every counter value from 1 to 8190 once, so the search ends even when the
    // team has no id free.
    for (int tries = 0; tries < kLastUnitIdCounter; ++tries) {
        int counter = record.last_unit_id + 1;
        if (counter > kLastUnitIdCounter || counter < 1) counter = 1;
        record.last_unit_id = int16_t(counter);
        const uint16_t id = uint16_t(team * kUnitIdsPerTeam + counter);
        if (!IsUnitIdInUse(id)) return id;
    }
    return 0;
}

// A unit with kNoUnitId gets its images, turret and square, but no unit number, deposits, list
// entry or census count. The steps on storage build on one another, so their order matters.
SmartPointer CreateUnit(int32_t unitType, uint8_t team, int16_t squareX, int16_t squareY, uint8_t angle,
                        uint16_t id, bool noMapUpdate) {
    if (!IsValidUnitType(unitType) || team >= kTeamSlotCount) return SmartPointer();
    if (id == 0) {
        id = NextUnitId(team);
        if (id == 0) return SmartPointer();
    }
    auto* unit = new UNITINFO(unitType, team, id, angle);
    SmartPointer held(unit);
    TeamRecord& record = gTeams[team];
    const bool numbered = id != kNoUnitId;
    const UnitType& type = unit->type();

    if (numbered) {
        // The number is a byte: after 255 the sum becomes 0 and is replaced by 1, so 0 is not
        // given out and numbers repeat in a long game.
        unit->unit_id = record.next_unit_number[unitType];
        uint8_t next = uint8_t(record.next_unit_number[unitType] + 1);
        record.next_unit_number[unitType] = next == 0 ? 1 : next;
        if (gGameState != kGameStateStartingUnits && !gKeepUnitStores) unit->storage = 0;
    }
    // Comes after the stores were zeroed above; moved before that step, the value set here would
    // be lost for numbered units.
    if (unitType == kInfiltrator) {
        const UnitValues* values = unit->base_values.as<UnitValues>();
        unit->storage = values ? values->agent_adjust : 0;
    }
    if (unitType == kGasCloud) unit->flags |= kHovering;
    if (unit->flags & kExploding) {
        unit->orders = ORDER_EXPLODE;
        unit->state = STATE_START;
        unit->image_base = unit->image_index;
    }
    // A cargo holder is emptied here even while starting units are being made or gKeepUnitStores
    // is set, the two cases the earlier zeroing leaves out.
    if (numbered) {
        if (isCargoHolder(unitType)) unit->storage = 0;
        if (isBuilder(unitType)) unit->image_index_max = int16_t(unit->firing_image_base - 1);
    }
    if (unit->flags & kTurretSprite) {
        unit->turret_angle = unit->angle;
        unit->turret_offset_x = type.turretOffsetX(unit->angle);
        unit->turret_offset_y = type.turretOffsetY(unit->angle);
        unit->turret_image_index = int16_t(unit->turret_image_base + unit->angle);
    }
    // Follows the builder rule and replaces its last image when both apply. With a firing base of
    // 8 and a count of 4 the last image is 8 + 4 - 1 = 11.
    if (unit->flags & kSpinningTurret) {
        unit->image_index_max = int16_t(unit->firing_image_base + type.animationByte(kAnimFiringCount) - 1);
    }
    // Placement precedes the deposits, the lists and the deferred remote messages, so these steps
    // work on a unit that already has its square.
    unit->placeAt(squareX, squareY, noMapUpdate);
    if (numbered && isMiningBuilding(unitType)) AttachMinerToDeposits(unit);

    if (numbered) {
        const UNITINFO* selected = gSelectedUnit.as<UNITINFO>();
        if (selected && team == gLocalTeam && selected->team == gLocalTeam &&
            (selected->unit_type == kMiningStation || selected->unit_type == kMaterialHarvester)) {
            gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
        }
        gUnitsById.addUnit(unit);
        NotifyUnitAdded(unit);
        gUnitCensus[team].addUnit(unitType);
        if (gRemotePlay && team != gLocalTeam) RMT_ReplayDeferred(unit);
    }
    return held;
}

// The unit is created without a map update and without an id, so the lists do not know it. Its own
// team is therefore shown it explicitly, and the parent link tells who carries it.
SmartPointer CreateUnitInside(int32_t unitType, uint8_t team, int16_t squareX, int16_t squareY, UNITINFO* parent) {
    SmartPointer unit = CreateUnit(unitType, team, squareX, squareY, 0, kNoUnitId, true);
    if (unit.isNotNull()) {
        UNITINFO* inside = unit.as<UNITINFO>();
        inside->parent_unit = parent;
        inside->revealToTeam(team);
    }
    return unit;
}

bool ApplyActionToGroup(UNITINFO* unit, void (*action)(void* unused, UNITINFO* unit)) {
    if (!unit || !unit->group) return true;
    const ListNode* first = unit->group->head();
    if (!first || first->item.get() != unit) return false;
    CloseUnitActionMenu(0, 1);
    // The members are taken first: an action may change the group while it runs.
    std::vector<SmartPointer> members;
    for (ListNode* node = unit->group->head(); node; node = node->nextNode()) {
        if (node->item.get() != unit) members.emplace_back(node->item);
    }
    for (SmartPointer& held : members) {
        auto* member = held.as<UNITINFO>();
        if (!member || !member->order_rules || !member->order_rules->fill) continue;
        UnitActionMenu menu;
        member->order_rules->fill(member, &menu);
        bool offered = false;
        // The action is recognised by its handler's address, among buttons and hotkeys alike. A
        // member whose menu lacks that handler at this moment is passed over.
        for (int i = 0; i < menu.button_count && !offered; ++i) offered = menu.button_handlers[i] == action;
        for (int i = 0; i < menu.hotkey_count && !offered; ++i) offered = menu.hotkey_handlers[i] == action;
        if (offered) action(nullptr, member);
    }
    return true;
}

void ContinueUnit(UNITINFO* unit) {
    if (!unit) return;
    SmartPointer keep(unit);
    CloseUnitActionMenu(0, 1);
    if (!(unit->flags & kStationary)) unit->status |= kStatusSkipped;
    // The order is remembered before restorePriorOrders, because the same order has to be issued
    // again afterwards. Remaining waypoints let the unit go straight on with STATE_GO; without
    // them the move begins anew with STATE_START.
    const int32_t orders = unit->orders;
    if (unit->path.isNotNull() && unit->speed > 0 && IsMoveOrder(orders) && unit->state == STATE_READY && !unit->group) {
        unit->restorePriorOrders();
        unit->reissueOrders(orders, unit->waypoints.head() ? STATE_GO : STATE_START);
        RedrawMapView();
    }
    // For a leader this comes back to ContinueUnit once per member that offers the action. A
    // member that is not the head of its group gets false from ApplyActionToGroup, so the
    // selection moves on for the leader and not again for its members.
    if (ApplyActionToGroup(unit, ContinueUnitAction) && gSettings.getInt(kSettingAutoSelect) != 0) AdvanceAutoSelect(unit);
}

void ContinueUnitAction(void*, UNITINFO* unit) { ContinueUnit(unit); }

uint8_t TeamKindOf(int team) { return team >= 0 && team < kTeamSlotCount ? gTeams[team].kind : uint8_t(kTeamNone); }

bool IsRemoteUnit(const UNITINFO* unit) { return TeamKindOf(unit->team) == kTeamRemoteHuman; }
