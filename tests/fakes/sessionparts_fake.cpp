#include "tests/fakes/sessionparts_fake.h"

#include "ai/aifrontend.h"
#include "multiplayer/placeholders.h"
#include "session/mapview/mapframe.h"
#include "session/game/savedgame.h"
#include "ui/controlpanel.h"
#include "session/rules/objectives.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"

std::vector<std::string> gFakePartsCalls;
std::function<void(int)> gFakeStartGame;
std::function<void()> gFakeComputerTurnEnd;

int gNetworkStarted = 0;
int gIsHost = 0;
int32_t gGameNumber = 0;

namespace {
void record(const std::string& line) { gFakePartsCalls.push_back(line); }
std::string num(int v) { return std::to_string(v); }
}  // namespace

void ResetFakeSessionParts() {
    gFakePartsCalls.clear();
    gFakeStartGame = nullptr;
    gFakeComputerTurnEnd = nullptr;
    gSavedGameState = 0;
    gNetworkStarted = 0;
    gIsHost = 0;
}

int CountFakePartsCalls(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : gFakePartsCalls) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

void ShowExitPictures() { record("exitpictures"); }
void RedrawMapQueue(const UnitRect& r) {
    record("redrawqueue " + num(r.left) + " " + num(r.top) + " " + num(r.right) + " " + num(r.bottom));
}
void RefreshSecondView() { record("secondview"); }
void RefreshMainView() { record("mainview"); }


void StartComputerTurn(int team) { record("computerturn " + num(team)); }
void CheckComputerTurnEnd() {
    record("computerend");
    if (gFakeComputerTurnEnd) gFakeComputerTurnEnd();
}

void RMT_SendSimpleMessage(int type, int value, int extra) {
    record("send " + num(type) + " " + num(value) + " " + num(extra));
}
void RMT_AnnounceSession(int state) { record("announce " + num(state)); }
void RMT_BeginRankedGame() { record("ranked"); }
void RMT_ExchangeDebugSave() { record("debugsave"); }
void RMT_SyncTurnStart() { record("syncturn"); }
void RMT_ClosePort(int depth) { record("closeport " + num(depth)); }
void RMT_ServiceNetwork() {}
void RMT_SetServiceThread(int) {}

int32_t gConnectionKind = 0;
int32_t gFakePlayerRating = 0;
void RMT_ReportWin() { record("reportwin"); }
void RMT_ReportLoss() { record("reportloss"); }
void RMT_ReportDraw() { record("reportdraw"); }
void RMT_EndRankedGame() { record("endranked"); }
bool RMT_GetPlayerRating(RatingRecord* record) {
    record->provisional = 0;
    record->rating = gFakePlayerRating;
    return true;
}
void RMT_SendStartLocation(int team) { record("sendstart " + num(team)); }
int RMT_WaitForStartLocations() {
    record("waitstarts");
    return kStartAccepted;
}
void RMT_SendSettings() { record("sendsettings"); }
void RMT_AnnounceLoadedGame() { record("announceload"); }
