// The game information and the mission briefing behind the Chat button.
#include "session/turnflow/gameinformation.h"

#include <cstdio>

#include "core/datafile.h"
#include "core/settings.h"
#include "core/strings.h"
#include "session/game/savedgame.h"
#include "session/rules/statusreport.h"
#include "session/menus/teamsetupmenu.h"
#include "ui/chatmenu.h"
#include "ui/controlpanel.h"
#include "ui/messagebox.h"
#include "ui/settingsdialog.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "session/rules/missionrules.h"

namespace {

constexpr int kChatButtonRow = 7;
constexpr int kInformationKind = 0;
/** The campaign directory's prefix of the description files (none). */
constexpr const char* kCampaignPrefix = "";
/** The description ends at the first section mark. */
constexpr char kSectionMark = '[';
/** The scratch size of one line of the information. */
constexpr int kLineScratch = 256;

/** The mission's description file up to its first "[" (without CRs); false when it cannot
 *  be read or the game type names no description. */
bool appendBriefing(SharedString& text) {
    const int32_t type = gSettings.getInt(kSettingGameFileType);
    if (type < 0 || type >= kGameFileTypeCount) return false;
    char name[64];
    std::snprintf(name, sizeof name, "%sdescr%i.%s", kCampaignPrefix, int(gMissionNumber), SaveFileExtension(type));
    DataFile* file = OpenDataFile(name, "rt");
    if (!file) return false;
    char c = 0;
    while (ReadDataFile(&c, 1, 1, file) == 1 && c != kSectionMark)
        if (c != '\r') text.appendChar(c);
    CloseDataFile(file);
    return true;
}

SharedString buildText() {
    SharedString text;
    if (gMissionNumber != 0) {
        BuildStatusReport(text);
        if (appendBriefing(text)) return text;
    }
    text.clear();
    BuildStatusReport(text);
    AppendGameInformation(text);
    return text;
}

}  // namespace

void AppendGameInformation(SharedString& text) {
    SharedString line;
    const char* world = GetWorldName(gSettings.getInt(kSettingWorld));
    line.format(kLineScratch, "%s: %s\n\n", "Planet", world ? world : "");
    text.append(line);
    int teams = 0;
    for (int slot = 0; slot < kPlayerTeamCount; ++slot)
        if (gTeams[slot].kind == kTeamLocalHuman || gTeams[slot].kind == kTeamComputer) ++teams;
    line.format(kLineScratch, "%s: %i\n", "Active Teams", teams);
    text.append(line);
    char goal[128] = {};
    FormatVictoryGoal(goal, sizeof goal, teams, gVictoryType);
    line.format(kLineScratch, "\n%s: %s\n", "Victory Condition", goal);
    text.append(line);
}

std::string GameInformationText() { return buildText().text(); }

void ShowGameInformation() {
    SetPanelButtonPressed(kChatButtonRow, false);
    if (gRemotePlay) {
        if (gControlPanel.disableButtons()) DisableUnitNameButton();
        RunChatMenu(gLocalTeam);
        RefreshTurnPanel(gSelectedUnit.as<UNITINFO>());
        return;
    }
    const SharedString text = buildText();
    ShowMessage(text.text(), kInformationKind, 1, 0, 0);
}
