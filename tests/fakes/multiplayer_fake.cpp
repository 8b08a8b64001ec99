/*
 * Replaces the network layer by text logs: a recorded call becomes one line, and nothing is sent.
 * Unit and team operations, the menus and the chat write to gFakeMultiplayerCalls; the operations
 * of the session's start-up, turn loop and game over write through record() to gFakePartsCalls,
 * where they interleave with the other session parts. Units appear by their id, so a unit whose id
 * is logged must not be null. Nothing here empties either log, so lines stay until a test clears
 * them.
 */
#include "tests/fakes/multiplayer_fake.h"

#include "multiplayer/placeholders.h"
#include "ui/chatmenu.h"
#include "world/neighbours.h"
#include "world/unit.h"

std::vector<std::string> gFakeMultiplayerCalls;

void RMT_ReplayDeferred(UNITINFO* unit) { gFakeMultiplayerCalls.push_back("replay " + std::to_string(unit->id)); }

void RMT_SendUnitTypeValues(int team, int unitType) {
    gFakeMultiplayerCalls.push_back("values " + std::to_string(team) + " " + std::to_string(unitType));
}

void RMT_SendTeamInfo(int team) { gFakeMultiplayerCalls.push_back("team " + std::to_string(team)); }

std::function<int(UNITINFO*, const uint8_t*, size_t)> gFakeApplyUnitMessage;

// The line is logged before the installed function runs, so calls that function makes appear after
// it. Its result is handed back unchanged, which lets a test choose the outcome its caller sees.
int RMT_ApplyUnitMessage(UNITINFO* unit, const uint8_t* message, size_t size) {
    gFakeMultiplayerCalls.push_back("apply " + std::to_string(unit->id));
    return gFakeApplyUnitMessage ? gFakeApplyUnitMessage(unit, message, size) : 1;
}

void RMT_Poll() { gFakeMultiplayerCalls.push_back("poll"); }

void RMT_SendUnitOrder(UNITINFO* unit, int32_t orders, int32_t state) {
    gFakeMultiplayerCalls.push_back("order " + std::to_string(unit->id) + " " + std::to_string(orders) + " " +
                                    std::to_string(state));
}

void RMT_SendUnitPath(UNITINFO* unit, int routeLeg) {
    gFakeMultiplayerCalls.push_back("path " + std::to_string(unit->id) + " " + std::to_string(routeLeg));
}

void RMT_SendWaypointReached(UNITINFO* unit) { gFakeMultiplayerCalls.push_back("waypoint " + std::to_string(unit->id)); }

void RMT_SendUnitHalt(UNITINFO* unit, int value) {
    gFakeMultiplayerCalls.push_back("halt " + std::to_string(unit->id) + " " + std::to_string(value));
}

void RMT_SendUnitEvent(UNITINFO* unit, int event) {
    gFakeMultiplayerCalls.push_back("event " + std::to_string(unit->id) + " " + std::to_string(event));
}

namespace {
// Shared form of the calls that report one more id besides the unit's own: unit 7 with id 300
// under "built" gives "built 7 300".
void recordIdCall(const char* what, const UNITINFO* unit, uint16_t id) {
    gFakeMultiplayerCalls.push_back(std::string(what) + " " + std::to_string(unit->id) + " " + std::to_string(id));
}
}  // namespace

void RMT_SendBuildFinished(UNITINFO* unit, uint16_t newId) { recordIdCall("built", unit, newId); }
void RMT_SendBuildQueue(UNITINFO* unit, uint16_t firstId) { recordIdCall("buildqueue", unit, firstId); }
void RMT_SendClearingStarted(UNITINFO* unit, uint16_t firstId) { recordIdCall("clearing", unit, firstId); }
// Any type other than kLandMine is logged as a sea mine, and the third argument leaves no trace in
// the line.
void RMT_SendMinePlaced(UNITINFO* unit, int32_t mineType, int32_t, uint16_t mineId) {
    recordIdCall(mineType == kLandMine ? "mine-land" : "mine-sea", unit, mineId);
}
void RMT_SendMineRemoved(UNITINFO* unit, uint16_t mineId) { recordIdCall("mine-lifted", unit, mineId); }
void RMT_SendTurnToken(int team, int fired, int32_t count) {
    gFakeMultiplayerCalls.push_back("token " + std::to_string(team) + " " + std::to_string(fired) + " " +
                                    std::to_string(count));
}

void RMT_SendUnitHit(UNITINFO* target, UNITINFO* attacker, int splash, int direction) {
    gFakeMultiplayerCalls.push_back("hit " + std::to_string(target->id) + " " + std::to_string(attacker->id) + " " +
                                    std::to_string(splash) + " " + std::to_string(direction));
}

void RMT_SendUnitCaptured(UNITINFO* unit) { gFakeMultiplayerCalls.push_back("captured " + std::to_string(unit->id)); }

void RMT_SendSpawnHatched(UNITINFO*, int team, int32_t square) {
    gFakeMultiplayerCalls.push_back("hatched " + std::to_string(team) + " " + std::to_string(square));
}

void RMT_SendUnitCreated(int team, int32_t unitType, int32_t square, uint16_t id) {
    gFakeMultiplayerCalls.push_back("created " + std::to_string(team) + " " + std::to_string(unitType) + " " +
                                    std::to_string(square) + " " + std::to_string(id));
}
void RMT_SendEmergencyStop(UNITINFO* unit) { gFakeMultiplayerCalls.push_back("stop " + std::to_string(unit->id)); }
void RMT_SyncUnitsIdle() { gFakeMultiplayerCalls.push_back("idle"); }
void RMT_SendUnitInfected(UNITINFO* target, UNITINFO*) { gFakeMultiplayerCalls.push_back("infected " + std::to_string(target->id)); }
void RMT_SendUnitFrozen(UNITINFO* unit, int16_t turns) {
    gFakeMultiplayerCalls.push_back("frozen " + std::to_string(unit->id) + " " + std::to_string(turns));
}
void RMT_SendUnitArmor(UNITINFO* unit, int16_t armor) {
    gFakeMultiplayerCalls.push_back("armor " + std::to_string(unit->id) + " " + std::to_string(armor));
}
// The second unit and the last value are not logged, so a test can't tell calls apart by them.
// Target 7 with 0 hits and 3 shields gives "destroyed 7 0 3".
void RMT_SendUnitDestroyed(UNITINFO* target, UNITINFO*, int16_t hits, int16_t shields, int16_t) {
    gFakeMultiplayerCalls.push_back("destroyed " + std::to_string(target->id) + " " + std::to_string(hits) + " " +
                                    std::to_string(shields));
}
void RMT_SendExplosion(UNITINFO* unit) { gFakeMultiplayerCalls.push_back("explosion " + std::to_string(unit->id)); }
// Unlike RMT_SendTransferDone, this reads the carrier without a check and needs one.
void RMT_SendUnitEntering(UNITINFO* unit, UNITINFO* carrier) {
    gFakeMultiplayerCalls.push_back("entering " + std::to_string(unit->id) + " " + std::to_string(carrier->id));
}

// A null carrier is logged as 0, so the kind keeps its place in the line.
void RMT_SendTransferDone(UNITINFO* unit, UNITINFO* carrier, int kind) {
    gFakeMultiplayerCalls.push_back("transfer " + std::to_string(unit->id) + " " +
                                    std::to_string(carrier ? carrier->id : 0) + " " + std::to_string(kind));
}

// Hits and armor are read from the unit at the moment of the call, so the line shows whether the
// caller changed them before sending.
void RMT_SendUnitDamage(UNITINFO* unit) {
    gFakeMultiplayerCalls.push_back("damage " + std::to_string(unit->id) + " " + std::to_string(unit->hits) + " " +
                                    std::to_string(unit->armor));
}

void RMT_SendUnitUpgraded(UNITINFO* unit) { gFakeMultiplayerCalls.push_back("upgraded " + std::to_string(unit->id)); }
// Shares the word "order" with RMT_SendUnitOrder but carries more fields. The three remembered
// values are joined without spaces: unit 7, orders 1, state 2, old orders 0, old state 3 and
// values 1, 0, 1 give "order 7 1 2 0 3 101".
void RMT_SendPlayerOrder(UNITINFO* unit, int32_t orders, int32_t state, int32_t oldOrders, int32_t oldState,
                         int moveRemembered, int buildRemembered, int unloadRemembered) {
    gFakeMultiplayerCalls.push_back("order " + std::to_string(unit->id) + " " + std::to_string(orders) + " " +
                                    std::to_string(state) + " " + std::to_string(oldOrders) + " " +
                                    std::to_string(oldState) + " " + std::to_string(moveRemembered) +
                                    std::to_string(buildRemembered) + std::to_string(unloadRemembered));
}

// The player's name ("playername <text>", also stored) and a unit's new name ("unitname <id>").
#include "core/settings.h"
// Stores the name as well as logging it, so code that reads kSettingPlayerName afterwards sees the
// new one. The name must not be null, since it is appended to a string.
void RMT_SetPlayerName(const char* name) {
    gFakeMultiplayerCalls.push_back(std::string("playername ") + name);
    gSettings.setText(kSettingPlayerName, name);
}
void RMT_SendUnitName(UNITINFO* unit) { gFakeMultiplayerCalls.push_back("unitname " + std::to_string(unit->id)); }
// The text goes last, so its own spaces don't blur the numbers before it.
void RMT_SendChat(int sender, int destination, const char* text) {
    gFakeMultiplayerCalls.push_back("chat " + std::to_string(sender) + " " + std::to_string(destination) + " " + text);
}
void RMT_RequestDraw() { gFakeMultiplayerCalls.push_back("draw"); }
void RMT_LeaveGame(int team, int resign) {
    gFakeMultiplayerCalls.push_back("leave " + std::to_string(team) + " " + std::to_string(resign));
}

int32_t gLobbyState = 0;
std::function<void()> gFakePollInMenu;
// Logs first, then runs the test's function, which can change gLobbyState between two polls. The
// answer is false whatever that function does.
bool RMT_PollInMenu() {
    gFakeMultiplayerCalls.push_back("pollmenu");
    if (gFakePollInMenu) gFakePollInMenu();
    return false;
}
void RMT_SendSaveRequest(const char* fileName, const char* description) {
    gFakeMultiplayerCalls.push_back(std::string("saverequest ") + fileName + " " + description);
}
bool RunMultiplayerMenu() {
    gFakeMultiplayerCalls.push_back("multiplayermenu");
    return false;
}
bool RMT_TakeEarlyTurnEnd(int) { return false; }

// The multiplayer operations that the game session's turn loop, tick, start-up and game over
// call, recorded among the session parts' calls ("send 54 0 0", "syncturn", "closeport 702",
// "exitpictures", ...).
#include "multiplayer/remoteplay.h"
#include "multiplayer/ratings.h"
#include "multiplayer/teamdata.h"
#include "tests/fakes/sessionparts_fake.h"
namespace {
// Writes to the session parts' log, not gFakeMultiplayerCalls, so order can be checked against
// calls such as the turn loop's input step.
void record(const std::string& line) { gFakePartsCalls.push_back(line); }
std::string num(int v) { return std::to_string(v); }
}  // namespace
int gNetworkStarted = 0;
int gIsHost = 0;
int32_t gGameNumber = 0;
void ShowExitPictures() { record("exitpictures"); }
void RMT_SendSimpleMessage(int type, int value, int extra) {
    record("send " + num(type) + " " + num(value) + " " + num(extra));
}
void RMT_AnnounceSession(int state) { record("announce " + num(state)); }
void RMT_BeginRankedGame() { record("ranked"); }
void RMT_ExchangeDebugSave() { record("debugsave"); }
void RMT_SyncTurnStart() { record("syncturn"); }
void RMT_ClosePort(int depth) { record("closeport " + num(depth)); }
// This and RMT_SetServiceThread log nothing, so a test that compares the whole log is not
// disturbed by how often they run.
void RMT_ServiceNetwork() {}
void RMT_SetServiceThread(int) {}

int32_t gConnectionKind = 0;
int32_t gFakePlayerRating = 0;
void RMT_ReportWin() { record("reportwin"); }
void RMT_ReportLoss() { record("reportloss"); }
void RMT_ReportDraw() { record("reportdraw"); }
void RMT_EndRankedGame() { record("endranked"); }
// Within the body the parameter hides the record() helper, and the query is not logged. Only the
// two fields set here change; the rating is whatever the test put in gFakePlayerRating.
bool RMT_GetPlayerRating(RatingRecord* record) {
    record->provisional = 0;
    record->rating = gFakePlayerRating;
    return true;
}
void RMT_SendStartLocation(int team) { record("sendstart " + num(team)); }
// Answers accepted at once, so the caller goes on without waiting for other players.
int RMT_WaitForStartLocations() {
    record("waitstarts");
    return kStartAccepted;
}
void RMT_SendSettings() { record("sendsettings"); }
void RMT_AnnounceLoadedGame() { record("announceload"); }
