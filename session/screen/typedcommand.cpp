// HandleTypedKey, while a line is open and for keys 0 to 255:
// - a line of 30 or more characters is closed, the key used up;
// - Backspace removes the last character, Enter hides the popup, runs the line and closes
//   it; any other code below 32 (Esc among them) is used and adds nothing, so that no
//   control character reaches the line or the popup;
// - any other key is upper-cased and appended;
// after Backspace and after appending the line is shown in the popup.
//
// A code word is refused in a network game, when a second team plays at this machine (hot
// seat) and in campaign games; the penalty comes with every refusal but those of
// simultaneous and real-time network play, which only show the word.
#include "session/screen/typedcommand.h"

#include <algorithm>

#include "core/settings.h"
#include "core/settingstable.h"
#include "session/game/gametick.h"
#include "ui/messagebox.h"
#include "world/carriers.h"
#include "world/coverage.h"
#include "world/damage.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"
#include "session/turnflow/displaytoggles.h"
#include "VRK/keycodes.h"

SharedString gTypedCommandLine;

// Stored first to last; compared from the last.
const char* const kCodeWords[kCodeWordCount] = {"[GRUDKO]", "[PLOHVIRTA]", "[KWEDNOFULA]", "[ZORBLIMP]"};

namespace {

enum CodeWord { kRevealMap = 0, kRevealSurvey = 1, kFillStores = 2, kStrongerUnit = 3 };

constexpr int32_t kFirstCharacter = 32;
constexpr int32_t kLastKey = 255;
constexpr int32_t kCampaignFileType = 2;
constexpr int kRefusalKind = 2;
constexpr int32_t kMaxHitsByte = 255;
constexpr int32_t kStoresGold = 2;

void showLine() { ShowMessage(gTypedCommandLine.text(), 0, 0, 0, 0); }

bool secondLocalHuman() {
    for (int team = 0; team < kPlayerTeamCount; ++team)
        if (team != gLocalTeam && gTeams[team].kind == kTeamLocalHuman) return true;
    return false;
}

/** True when the word is refused (the refusal shown, the penalty set where it applies). */
bool refused() {
    const bool campaign = gSettings.getInt(kSettingGameFileType) == kCampaignFileType;
    if (!gRemotePlay && !secondLocalHuman() && !campaign) return false;
    if (gRemotePlay && gPlayMode != kPlayTurnBased) {
        ShowMessage("Cheater!", kRefusalKind, 1, 0, 0);
        return true;
    }
    ShowMessage("Cheater!  Prepare to pay the price.", kRefusalKind, 1, 0, 0);
    gCheatPenalty = 1;
    gCheatPenaltyTeam = gLocalTeam;
    return true;
}

void revealMap() {
    gRevealAll = gRevealAll ? 0 : 1;
    RedrawMapView();  // the spy cam's view with it when shown
}

void revealSurvey() {
    gShowAllDeposits = gShowAllDeposits ? 0 : 1;
    SetDisplayToggle(kSurveyDisplayRow, true);
    InvalidateMapView();
}

void fillStores() {
    for (const SmartList* list : {&gBuildingUnits, &gMobileUnits}) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            if (!unit || unit->team != gLocalTeam) continue;
            const int32_t kind = unit->type().storageKind;
            if (kind != kStorageMaterial && kind != kStoresGold) continue;
            const auto* values = unit->base_values.as<UnitValues>();
            if (!values) values = GetUnitValues(gTeams[unit->team], unit->unit_type);
            if (values) unit->storage = values->storage;
        }
    }
    if (auto* selected = gSelectedUnit.as<UNITINFO>()) SelectUnit(selected);
}

/** Raises the attribute to twice the team's value when it is below; true when raised. */
bool raiseToTwice(int16_t& value, int16_t teamValue) {
    const int32_t twice = 2 * int32_t(teamValue);
    if (value >= twice) return false;
    value = int16_t(std::min<int32_t>(twice, INT16_MAX));
    return true;
}

void strengthenSelected() {
    auto* unit = gSelectedUnit.as<UNITINFO>();
    if (!unit) return;
    const UnitValues* team = GetUnitValues(gTeams[unit->team], unit->unit_type);
    const auto* own = unit->base_values.as<UnitValues>();
    if (!own) own = team;
    if (!own || !team) return;
    auto* copy = new UnitValues(*own);
    SmartPointer held(copy);
    bool raised = false;
    raised |= raiseToTwice(copy->attack, team->attack);
    raised |= raiseToTwice(copy->armor, team->armor);
    raised |= raiseToTwice(copy->hits, team->hits);
    raised |= raiseToTwice(copy->scan, team->scan);
    raised |= raiseToTwice(copy->range, team->range);
    raised |= raiseToTwice(copy->speed, team->speed);
    raised |= raiseToTwice(copy->rounds, team->rounds);
    unit->armor = copy->armor;
    if (!raised) return;
    const SmartPointer previous = CloneUnit(unit);
    unit->base_values = held;
    unit->updateAttributes(GetExperienceLevel(unit));
    // hits is a byte: the new maximum is cut to what it holds.
    unit->hits = uint8_t(std::clamp<int32_t>(unit->max_hits, 0, kMaxHitsByte));
    if (auto* before = previous.as<UNITINFO>()) RefreshUnitMaps(before, unit);
    RedrawMapView();
    SelectUnit(unit);
}

}  // namespace

void OpenTypedCommand() { gTypedCommandLine.assignText("["); }

bool HandleTypedKey(int32_t key) {
    if (gTypedCommandLine.length() == 0 || key < 0 || key > kLastKey) return false;
    if (gTypedCommandLine.length() >= kTypedCommandMaxLength) {
        gTypedCommandLine.clear();
        return true;
    }
    if (key == kKeyBackspace) {
        gTypedCommandLine = gTypedCommandLine.substring(0, gTypedCommandLine.length() - 2);
        showLine();
        return true;
    }
    if (key == kKeyEnter) {
        HideMessagePopup();
        RunTypedCommand();
        gTypedCommandLine.clear();
        return true;
    }
    if (key < kFirstCharacter) return true;
    const char c = char(key);
    gTypedCommandLine.appendChar(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
    showLine();
    return true;
}

void RunTypedCommand() {
    for (int word = kCodeWordCount - 1; word >= 0; --word) {
        if (gTypedCommandLine.compare(kCodeWords[word], false) != 0) continue;
        if (refused()) return;
        switch (word) {
        case kRevealMap: revealMap(); break;
        case kRevealSurvey: revealSurvey(); break;
        case kFillStores: fillStores(); break;
        case kStrongerUnit: strengthenSelected(); break;
        }
        return;
    }
}

void ResetTypedCommand() {
    gTypedCommandLine.clear();
    gRevealAll = 0;
    gShowAllDeposits = 0;
    gCheatPenalty = 0;
    gCheatPenaltyTeam = 0;
}
