// The planner's enemy teams and target team: at low difficulty every present team is an
// enemy; from difficulty 2 a computer team fights the team it targets, the teams that target
// it and every human player. A change of enemies moves the footprints of the units concerned
// on the team's combat maps.
#include <vector>

#include "ai/planner.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"

namespace {

/** The difficulty from which the enemies are chosen rather than every team; from which every
 *  unit of a team (not only the known ones) has its footprint moved. */
constexpr int32_t kChoosingDifficulty = 2;
constexpr int32_t kAllUnitsDifficulty = 4;
/** What a human team's score counts for beside the computer teams'. */
constexpr int32_t kWeakerHumanBonus = 1;
constexpr int32_t kHumanBonus = 1000;

bool isHuman(uint8_t kind) { return kind == kTeamLocalHuman || kind == kTeamRemoteHuman; }

}  // namespace

bool ComputerPlayer::isHostileTo(int otherTeam) const {
    return otherTeam >= 0 && otherTeam < kTeamSlotCount && hostileTo[otherTeam] != 0;
}

int16_t ComputerPlayer::chooseTargetTeam() {
    if (targetTeam >= 0) return targetTeam;
    int32_t buildings[kPlayerTeamCount] = {};
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        const UNITINFO* unit = node->item.as<UNITINFO>();
        if (unit->team < kPlayerTeamCount) ++buildings[unit->team];
    }
    // An eliminated team counts only while it still has units: one without would be chosen
    // at every turn start, start no attack and leave every live team untargeted.
    bool hasUnits[kPlayerTeamCount] = {};
    for (const SmartList* list : {&gBuildingUnits, &gMobileUnits, &gAirEffectUnits}) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            const UNITINFO* unit = node->item.as<UNITINFO>();
            if (unit->team < kPlayerTeamCount && unit->hits > 0) hasUnits[unit->team] = true;
        }
    }
    const int32_t ownScore = gTeams[team].score;
    int16_t chosen = -1;
    int32_t bestValue = 0;
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) {
        const uint8_t kind = gTeams[slot].kind;
        if (slot == team || kind == kTeamNone || (kind == kTeamEliminated && !hasUnits[slot])) continue;
        int32_t value = gTeams[slot].score;
        if (kind != kTeamComputer) value += gTeams[slot].score < ownScore ? kWeakerHumanBonus : kHumanBonus;
        if (chosen < 0 || value > bestValue || (value == bestValue && buildings[chosen] < buildings[slot])) {
            chosen = int16_t(slot);
            bestValue = value;
        }
    }
    targetTeam = chosen;
    return chosen;
}

void ComputerPlayer::updateHostility(bool refresh) {
    uint8_t wanted[kTeamSlotCount] = {};
    wanted[kAlienTeam] = 1;
    const int32_t difficulty = gSettings.getInt(kSettingOpponent);
    if (difficulty < kChoosingDifficulty) {
        for (int slot = 0; slot < kTeamSlotCount; ++slot) {
            const uint8_t kind = gTeams[slot].kind;
            if (kind == kTeamLocalHuman || kind == kTeamComputer || kind == kTeamRemoteHuman) wanted[slot] = 1;
        }
    } else {
        const int16_t target = chooseTargetTeam();
        if (target >= 0) wanted[target] = 1;
        for (int slot = 0; slot < kPlayerTeamCount; ++slot) {
            const uint8_t kind = gTeams[slot].kind;
            if (isHuman(kind)) wanted[slot] = 1;
            if (kind == kTeamComputer && slot != team && gComputerPlayers[slot].chooseTargetTeam() == team) {
                wanted[slot] = 1;
            }
        }
    }
    for (int slot = 0; slot < kTeamSlotCount; ++slot) {
        if (slot == team || hostileTo[slot] == wanted[slot]) continue;
        if (refresh) {
            hostileTo[slot] = 1;  // so that the footprints of a new enemy are computed as an enemy's
            std::vector<SmartPointer> units;
            if (difficulty >= kAllUnitsDifficulty) {
                for (const SmartList* list : {&gBuildingUnits, &gMobileUnits, &gAirEffectUnits}) {
                    for (ListNode* node = list->head(); node; node = node->nextNode()) {
                        if (node->item.as<UNITINFO>()->team == slot) units.emplace_back(node->item);
                    }
                }
            } else {
                for (ListNode* node = knownEnemies.head(); node; node = node->nextNode()) {
                    if (node->item.as<UNITINFO>()->team == slot) units.emplace_back(node->item);
                }
            }
            for (SmartPointer& held : units) {
                UNITINFO* unit = held.as<UNITINFO>();
                if (wanted[slot]) {
                    UpdateCombatFootprint(unit, unit->combat_footprints[team].square, team);
                } else {
                    RemoveCombatFootprint(unit, team);
                }
            }
        }
        hostileTo[slot] = wanted[slot];
    }
}
