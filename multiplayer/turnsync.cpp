// The counted barriers, the turn token and the leaving of a network game. A barrier raises
// the local team's count (8 bits, wrapping) and waits until every remote human team has sent
// the same count; counts are never reset during a game, so a late message of an earlier
// barrier cannot satisfy a later one, and a barrier left with Esc drops nobody: the next
// one realigns the machines.
#include "multiplayer/turnsync.h"

#include "VRK/input.h"
#include "VRK/keycodes.h"
#include "multiplayer/gamemessage.h"
#include "multiplayer/placeholders.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "platform/systime.h"
#include "ui/cursors.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/reactions.h"
#include "world/teams.h"
#include "world/unitlists.h"

namespace {

/** The cursor of a wait for the other machines. */
constexpr int kWaitCursor = 16;
/** The pause of one waiting pass, so that a wait does not spin. */
constexpr uint32_t kWaitPassMs = 10;

SyncInputFn gSyncInput = nullptr;


/** One pass of a wait: the network serviced and read, then a short pause. */
void waitPass() {
    RMT_ServiceNetwork();
    RemoteStateMachine();
    sysSleep(kWaitPassMs);
}

void sendCount(int type, uint8_t count) { RMT_SendSimpleMessage(type, gLocalTeam, count); }

/** The barrier of the message type over the teams' counts. */
void barrier(int type, std::array<uint8_t, kNetTeams>& counts) {
    if (gLocalTeam >= kNetTeams) return;
    SetCursorShape(kWaitCursor);
    const uint8_t mine = uint8_t(counts[gLocalTeam] + 1);
    counts[gLocalTeam] = mine;
    sendCount(type, mine);
    const uint32_t start = sysTicks();
    uint32_t lastSend = start;
    while (gRemotePlay) {
        waitPass();
        const uint32_t now = sysTicks();
        if (now - lastSend > kBarrierResendMs) {
            sendCount(type, mine);
            lastSend = now;
        }
        bool waiting = false;
        for (int t = kNetTeams - 1; t >= 0; --t) {
            if (gTeams[t].kind != kTeamRemoteHuman || counts[size_t(t)] == mine) continue;
            waiting = true;
            if (now - start > kBarrierDropMs) RMT_DropPlayer(t, kDropNotResponding);
        }
        if (RMT_ReadSyncInput() == kKeyEsc || !waiting) break;
    }
}

}  // namespace

void RMT_SetSyncInput(SyncInputFn fn) { gSyncInput = fn; }

int32_t RMT_ReadSyncInput() { return gSyncInput ? gSyncInput() : inputPoll(); }

void RMT_SyncTurnStart() {
    barrier(kMsgTurnBarrier, gTurnBarrierCount);
    gFrameStartTick = sysTicks();
}

void (*gUnitsIdleObserver)(uint8_t count) = nullptr;

void RMT_SyncUnitsIdle() {
    barrier(kMsgUnitsIdle, gUnitsIdleCount);
    if (gUnitsIdleObserver && gLocalTeam < kNetTeams) gUnitsIdleObserver(gUnitsIdleCount[gLocalTeam]);
}

void RMT_SendTurnToken(int team, int fired, int32_t sequence) {
    MessageWriter w = RMT_BeginMessage(kMsgTurnToken, team);
    w.u8(fired ? 1 : 0);
    w.i32(sequence);
    RMT_FinishMessage(w);
    RMT_SendMessage(kToOthers);
}

void RMT_OnTurnToken(int team, uint8_t fired, int32_t sequence) {
    // The world keeps the one token: a stale sequence only counts for its flag.
    ReceiveReactionToken(team, fired != 0, sequence);
}

void RMT_LeaveGame(int team, int resign) {
    if (team < 0 || team >= kNetTeams) return;
    // The token goes on to the next remote team before the leaver goes.
    const int holder = gReactionTeam;
    if (holder >= 0 && holder < kNetTeams && gTeams[holder].kind != kTeamRemoteHuman) {
        for (int step = 1; step < kNetTeams; ++step) {
            const int t = (holder + step) % kNetTeams;
            if (gTeams[t].kind != kTeamRemoteHuman) continue;
            gReactionTeam = int16_t(t);
            ++gReactionTokenCount;
            RMT_SendTurnToken(t, 0, gReactionTokenCount);
            break;
        }
    }
    const uint8_t count = uint8_t(gLeaveCount[size_t(team)] + 1);
    gLeaveCount[size_t(team)] = count;
    MessageWriter w = RMT_BeginMessage(kMsgLeaveGame, team);
    w.u8(count);
    w.u8(resign ? 1 : 0);
    RMT_FinishMessage(w);
    RMT_SendMessage(kToOthers);
    const uint32_t start = sysTicks();
    while (gRemotePlay) {
        waitPass();
        bool waiting = false;
        for (int t = 0; t < kNetTeams; ++t)
            if (gTeams[t].kind == kTeamRemoteHuman && gLeaveCount[size_t(t)] < count) waiting = true;
        if (!waiting || sysTicks() - start >= kLeaveWaitMs || RMT_ReadSyncInput() == kKeyEsc) break;
    }
    gLobbyState = 0;
    gRemotePlay = 0;
}

void RMT_OnLeaveNotice(int team, uint8_t count, uint8_t resign) {
    (void)count;
    if (gLocalTeam < kNetTeams) {
        const uint8_t mine = uint8_t(gLeaveCount[gLocalTeam] + 1);
        gLeaveCount[gLocalTeam] = mine;
        RMT_SendSimpleMessage(kMsgLeaveCount, gLocalTeam, mine);
    }
    // The dispatcher checked that the sender plays the team: a resign acts only for his own.
    if (resign) RMT_DropPlayer(team, kDropResigned);
}

void RMT_OnLeaveAnswer(int team, uint8_t count) { gLeaveCount[size_t(team)] = count; }
