// The turn-start report of new units, the turn's share-out of a team's material among its
// builders, and whether a unit can still act this turn.
#include "session/turnreports/turnreport.h"

#include <cctype>
#include <cstdio>

#include "media/soundmanager.h"
#include "ui/messagebox.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/power.h"
#include "world/repair.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** The popup of the report: not modal, logged. */
constexpr int kReportKind = 0;
// The pattern must fit the count: with a count of 1 it takes only the name, otherwise the number
// and then the name. A mismatch would make snprintf read the wrong argument. Text beyond 127
// characters is cut.
std::string format(const char* pattern, int count, const char* name) {
    char text[128];
    if (count == 1)
        std::snprintf(text, sizeof text, pattern, name);
    else
        std::snprintf(text, sizeof text, pattern, count, name);
    return text;
}

/** The builder's material need this turn: the cost per turn of the head of its build list at
 *  its rate (0 with an empty list). */
int32_t materialNeed(const UNITINFO* unit) { return unit->getBuildCostPerTurn(); }

// Picks the units the share-out may suspend or resume. Units without build time left, or with
// other orders or states, keep what they are doing.
bool waitsOrBuilds(const UNITINFO* unit) {
    return unit->build_time != 0 && (unit->state == STATE_WORKING || unit->state == STATE_READY) &&
           (unit->orders == ORDER_BUILD || unit->orders == ORDER_BUILD_WAITING);
}

}  // namespace

std::string NewUnitsReportText(const int16_t* counts, int32_t* voice) {
    std::string list;
    int items = 0, total = 0;
    bool voiced = false;
    // The types run from last to first and each item is put in front, so the text reads in rising
    // type order. The first item found ends the sentence, the second is joined with "and", later
    // ones with commas. With types A, B, C and counts 1, 2, 1 the list grows from "a new C" to "2
    // new B and a new C" to "a new A, 2 new B and a new C".
    for (int type = kUnitTypeCount - 1; type >= 0; --type) {
        const int count = counts[type];
        if (count == 0) continue;
        const UnitType& t = gUnitTypes[type];
        const std::string item =
            count == 1 ? format("a new %s", 1, t.singularName) : format("%i new %s", count, t.pluralName);
        if (items == 0)
            list = item;
        else
            list = item + (items == 1 ? " and " : ", ") + list;
        ++items;
        total += count;
        // A voice is played only in turn play and only if at least one of the new types takes the
        // local team more than one turn to build.
        if (gPlayMode != kPlayRealTime && GetBuildTurns(type, gLocalTeam) > 1) voiced = true;
    }
    *voice = -1;
    // This test also guards list[0], as the list is empty when nothing was built.
    if (total > 0) {
        list[0] = char(std::toupper(static_cast<unsigned char>(list[0])));
        list += total != 1 ? " are" : " is";
        list += " available this turn.";
        if (voiced) *voice = total > 1 ? kNewUnitsVoice : kNewUnitVoice;
    }
    if (gPlayMode == kPlayRealTime) return list;
    char line[32];
    std::snprintf(line, sizeof line, "Begin turn %i.\n", int(gTurnNumber));
    return line + list;
}

void ReportNewUnits(const int16_t* counts) {
    int32_t voice = -1;
    const std::string text = NewUnitsReportText(counts, &voice);
    if (voice >= 0) gSoundManager.playVoice(voice, voice, 0);
    // Only real-time play can give an empty text; in turn play the "Begin turn" line is there even
    // without new units.
    if (!text.empty()) ShowMessage(text.c_str(), kReportKind, 0, 0, 1);
}

void ApportionTurnBudget(int team) {
    if (gPlayMode == kPlayRealTime || TeamKindOf(team) == kTeamRemoteHuman) return;
    const Complex* complex = TeamComplex(team);
    // The budget is the stored material in whole units, 0 without a complex, plus the raw mining
    // of the team's stations and harvesters. It must be complete before the first builder is
    // served.
    int32_t budget = complex ? complex->material.storage / ResourceLedger::kStorageUnit : 0;
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        if (unit->team == team && (unit->unit_type == kMiningStation || unit->unit_type == kMaterialHarvester))
            budget += unit->raw_mining;
    }
    // Builders are served in list order, mobile ones first, and a suspended one takes nothing.
    // With a budget of 10 and needs of 6, 5 and 3, the first builds and leaves 4, the second is
    // suspended, and the third still builds and leaves 1. A need equal to the budget is met.
    for (SmartList* list : {&gMobileUnits, &gBuildingUnits}) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            if (unit->team != team || !waitsOrBuilds(unit)) continue;
            const int32_t need = materialNeed(unit);
            const bool stationary = (unit->flags & kStationary) != 0;
            // The world's own suspend and resume keep the team's consumption ledger right.
            if (need > budget) {
                SuspendBuildForMaterial(unit);
                // A stationary builder shows its base image while suspended and the next one while
                // building; mobile builders keep their image.
                if (stationary) unit->image_index = unit->image_base;
            } else {
                ResumeWaitingBuild(unit);
                if (stationary) unit->image_index = int16_t(unit->image_base + 1);
                budget -= need;
            }
        }
    }
}

bool UnitCanStillAct(const UNITINFO* unit) {
    if (!unit) return false;
    // Any one of these bits rules the unit out, whatever moves or shots it has left.
    if (unit->status & (kStatusDisabled | kStatusFrozen | kStatusOffMap | kStatusSkipped)) return false;
    if (unit->orders == ORDER_EXPLODE || unit->state == STATE_EXPLODING) return false;
    if (unit->orders == ORDER_BUILD || unit->orders == ORDER_CLEAR || unit->orders == ORDER_BUILD_WAITING)
        return false;
    if (unit->speed > 0) return true;
    if (unit->shots > 0) {
        const UnitValues* values = GetUnitValues(gTeams[unit->team], unit->unit_type);
        // The search gets copies of the position, so the unit's own square stays untouched. Shots
        // alone are not enough: a target square must lie within the range the team's values give
        // this type.
        int x = unit->grid_x, y = unit->grid_y;
        if (values && FindFreeSquareAround(unit->unit_type, unit, x, y, values->range, 0, kFindTargetSquare))
            return true;
    }
    // Reached without movement or a target in range, where only a Repair Unit still counts as able
    // to act.
    return unit->unit_type == kRepairUnit;
}
