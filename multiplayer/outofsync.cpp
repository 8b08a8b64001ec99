// The out-of-sync check. While it runs, its waits keep the network and the screen alive but
// run no logic step, so that no unit moves between the states compared.
#include "multiplayer/outofsync.h"

#include <cstdio>
#include <cstring>

#include "VRK/keycodes.h"
#include "multiplayer/gamemessage.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "multiplayer/sessionlinks.h"
#include "multiplayer/turnsync.h"
#include "multiplayer/unitmessages.h"
#include "platform/systime.h"
#include "ui/sessionlinks.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orderlabels.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unittype.h"


namespace {

// Zero in gSyncUnitId means that no received state waits to be compared, so the id doubles as the
// flag between RMT_OnUnitState, which fills the slot, and the loop of RMT_ExchangeDebugSave, which
// empties it.
constexpr uint16_t kNoSyncUnit = 0;
constexpr uint16_t kOutsideBookkeeping = 0xFFFF;
constexpr uint32_t kWaitPassMs = 10;

uint16_t gSyncUnitId = kNoSyncUnit;
// One slot is enough: the host sends the next unit after this machine has answered, and the answer
// goes out once the slot has been read.
UnitSyncState gSyncUnitState{};
uint8_t gSyncDone = 0;

const char* const kReportTeamNames[kTeamSlotCount] = {"Red Team",    "Green Team",   "Blue Team", "Gray Team",
                                                      "Yellow Team", "Magenta Team", "Alien Team"};

/** One pass of a wait: the network serviced and read, the screen kept, no logic step. */
void waitPass() {
    // Servicing comes before handling, so that an answer which has just arrived is seen by the
    // caller's test after this same pass. The sleep keeps a long wait from taking the whole
    // processor.
    RMT_ServiceNetwork();
    RemoteStateMachine();
    sysSleep(kWaitPassMs);
}

uint16_t idOf(const SmartPointer& p) { return p.isNull() ? 0 : p.as<UNITINFO>()->id; }

/** The fields of a state, read back. */
struct SyncFields {
    int32_t orders = 0, state = 0, unitType = 0;
    int16_t parentId = 0, moveX = 0, moveY = 0, buildTime = 0, buildRate = 0, number = 0, gridX = 0, gridY = 0,
            team = 0, hits = 0, speed = 0, shots = 0, storage = 0, training = 0;
};

// Reads the wire form back in the order MakeUnitSyncState writes it. The leading record takes 27
// bytes: 4 skipped, orders 4, state 4, parent 2, 4 skipped, destination 2 + 2, 5 skipped. A field
// whose place or width changes on one side must change on the other, or the later fields read
// shifted bytes. The orders and state repeated at the end are not read here.
SyncFields fieldsOf(const UnitSyncState& s) {
    MessageReader r(s.data(), s.size());
    SyncFields f;
    r.skip(4);
    f.orders = r.i32();
    f.state = r.i32();
    f.parentId = r.i16();
    r.skip(4);
    f.moveX = r.i16();
    f.moveY = r.i16();
    r.skip(5);
    f.buildTime = r.i16();
    f.buildRate = r.i16();
    f.unitType = r.i32();
    f.number = r.i16();
    f.gridX = r.i16();
    f.gridY = r.i16();
    f.team = r.i16();
    f.hits = r.i16();
    // Read to step past it, so that speed and the fields after it stay aligned; no report line
    // uses it.
    r.i16();  // armor
    f.speed = r.i16();
    f.shots = r.i16();
    f.storage = r.i16();
    f.training = r.i16();
    return f;
}

std::string unitText(int32_t type, int number) {
    if (!IsValidUnitType(type)) return "none";
    char text[64];
    std::snprintf(text, sizeof text, "%s %i", gUnitTypes[type].singularName, number);
    return text;
}

std::string unitText(const UNITINFO* u) { return u ? unitText(u->unit_type, u->unit_id) : "none"; }

/** Appends a line of two numbers when they differ; true when it did. */
bool numberLine(std::string& out, const char* format, int local, int host) {
    if (local == host) return false;
    char line[96];
    std::snprintf(line, sizeof line, format, local, host);
    out += line;
    return true;
}

bool orderInRange(int32_t orders) { return orders >= 0 && orders < kOrderLabelCount; }

}  // namespace

UnitSyncState MakeUnitSyncState(const UNITINFO& u) {
    UnitSyncState s{};
    // The first 27 bytes are the unit's full order record.
    WriteFullOrderRecord(u, u.orders, u.state, s.data(), s.size());
    // The fields after the record take 28 bytes, and the repeated orders and state 8; with the
    // record's 27 that makes the 63 of kUnitSyncStateBytes.
    MessageWriter w(s.data() + kFullRecord, s.size() - kFullRecord);
    w.i16(u.build_time);
    w.i16(u.build_rate);
    w.i32(u.unit_type);
    w.i16(u.unit_id);
    w.i16(u.grid_x);
    w.i16(u.grid_y);
    w.i16(u.team);
    w.i16(u.hits);
    w.i16(u.armor);
    w.i16(u.speed);
    w.i16(u.shots);
    w.i16(u.storage);
    w.i16(u.training);
    w.i32(u.orders);
    w.i32(u.state);
    return s;
}

std::string UnitSyncReport(const UNITINFO& local, const UnitSyncState& hostState) {
    const UnitSyncState mineState = MakeUnitSyncState(local);
    // Comparing the raw bytes settles the case of equal states before anything is decoded or
    // formatted.
    if (mineState == hostState) return {};
    const SyncFields mine = fieldsOf(mineState), host = fieldsOf(hostState);
    std::string text = "out of sync:  local , host\n";
    const char* team = local.team < kTeamSlotCount ? kReportTeamNames[local.team] : "";
    bool mismatch = false;
    char line[160];
    // The unit's line heads the report in both cases, but it counts as a mismatch just when type
    // or number differ.
    if (mine.unitType == host.unitType && mine.number == host.number) {
        std::snprintf(line, sizeof line, "   %s  %s\n", team, unitText(&local).c_str());
    } else {
        std::snprintf(line, sizeof line, "    %s        %s, %s\n", team, unitText(&local).c_str(),
                      unitText(host.unitType, host.number).c_str());
        mismatch = true;
    }
    text += line;
    // Orders outside the name table are given by number, in every play mode. The named form below
    // needs both values in range, so a unit never gets two lines for its orders.
    if ((!orderInRange(mine.orders) || !orderInRange(host.orders)))
        mismatch |= numberLine(text, " unitOrders      %i, %i\n", mine.orders, host.orders);
    mismatch |= numberLine(text, " Map X           %i, %i\n", mine.gridX, host.gridX);
    mismatch |= numberLine(text, " Map Y           %i, %i\n", mine.gridY, host.gridY);
    mismatch |= numberLine(text, " Hits            %i, %i\n", mine.hits, host.hits);
    // In real time the comparison ends with type, number, position and hits; what follows is
    // compared in the other play modes alone.
    if (gPlayMode != kPlayRealTime) {
        if (mine.orders != host.orders && orderInRange(mine.orders) && orderInRange(host.orders)) {
            std::snprintf(line, sizeof line, " unitOrders      %s, %s\n", gOrderNames[mine.orders],
                          gOrderNames[host.orders]);
            text += line;
            mismatch = true;
        }
        mismatch |= numberLine(text, " unitState       %i, %i\n", mine.state, host.state);
        if (local.orders == ORDER_BUILD) {
            mismatch |= numberLine(text, " Build turns     %i, %i\n", mine.buildTime, host.buildTime);
            mismatch |= numberLine(text, " Build rate      %i, %i\n", mine.buildRate, host.buildRate);
        }
        if (mine.parentId != host.parentId) {
            // Ids travel as signed 16-bit values, so the cast restores those above 32767: 40000
            // arrives as -25536 and becomes 40000 again. An id that this machine does not know is
            // shown as UNKNOWN, apart from 0, which means no parent.
            const UNITINFO* hostParent = host.parentId ? gUnitsById.findUnit(uint16_t(host.parentId)) : nullptr;
            const std::string hostText = host.parentId == 0 ? "none" : hostParent ? unitText(hostParent) : "UNKNOWN";
            std::snprintf(line, sizeof line, " parent unit     %s, %s\n", unitText(local.parent_unit.as<UNITINFO>()).c_str(),
                          hostText.c_str());
            text += line;
            mismatch = true;
        }
        mismatch |= numberLine(text, " MoveToGridX     %i, %i\n", mine.moveX, host.moveX);
        mismatch |= numberLine(text, " MoveToGridY,    %i, %i\n", mine.moveY, host.moveY);
        mismatch |= numberLine(text, " Speed           %i, %i\n", mine.speed, host.speed);
        mismatch |= numberLine(text, " Rounds          %i, %i\n", mine.shots, host.shots);
        if (IsValidUnitType(local.unit_type) && gUnitTypes[local.unit_type].storageKind != kStorageNothing)
            mismatch |= numberLine(text, " Storage         %i, %i\n", mine.storage, host.storage);
        mismatch |= numberLine(text, " Team ID         %i, %i\n", mine.team, host.team);
        mismatch |= numberLine(text, " Training        %i, %i\n", mine.training, host.training);
    }
    // Bytes can differ in a field that has no line here; the text then holds its headings alone
    // and is dropped.
    return mismatch ? text : std::string();
}

bool RMT_SendUnitStates(const SmartList& list) {
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        const UNITINFO* u = static_cast<const UNITINFO*>(node->item.get());
        // These units are passed over without a message, so no answer is awaited for them either.
        if (!u || u->unit_type == kMiningStation || u->unit_type == kMaterialHarvester ||
            u->id == kOutsideBookkeeping || (u->flags & kExploding))
            continue;
        // Cleared before the send, so that answers to the previous unit cannot count for this one.
        gSyncAck.fill(0);
        const UnitSyncState s = MakeUnitSyncState(*u);
        MessageWriter w = RMT_BeginMessage(kMsgUnitState, u->id);
        w.bytes(s.data(), s.size());
        RMT_FinishMessage(w);
        RMT_SendMessage(kToOthers);
        while (gRemotePlay) {
            waitPass();
            bool waiting = false;
            // The team kinds are read afresh in each pass, so a team that stops being a remote
            // human no longer holds up the wait.
            for (int t = 0; t < kNetTeams; ++t)
                if (gTeams[t].kind == kTeamRemoteHuman && !gSyncAck[size_t(t)]) waiting = true;
            if (!waiting) break;
            if (RMT_ReadSyncInput() == kKeyEsc) return false;
        }
    }
    return true;
}

int gOutOfSyncReports = 0;

void RMT_ExchangeDebugSave() {
    // The game clock stands still during the exchange and is started again at the end if it ran
    // before.
    const bool timerRan = gGameTimer.running();
    gGameTimer.start(false);
    if (gIsHost) {
        // Esc skips the lists that are left, but the done message still goes out, because the
        // other machines wait for it in their loop.
        for (SmartList* list : {&gMobileUnits, &gAirEffectUnits, &gBuildingUnits, &gGroundCoverUnits, &gEffectUnits})
            if (!RMT_SendUnitStates(*list)) break;
        RMT_SendSimpleMessage(kMsgSyncDone, 0, 1);
    } else {
        gSyncDone = 0;
        gSyncUnitId = kNoSyncUnit;
        while (gRemotePlay && !gSyncDone) {
            waitPass();
            if (gSyncUnitId != kNoSyncUnit) {
                // A unit this machine does not have gives no report, yet it is answered below like
                // the others; otherwise the host would go on waiting.
                if (const UNITINFO* u = gUnitsById.findUnit(gSyncUnitId)) {
                    const std::string report = UnitSyncReport(*u, gSyncUnitState);
                    if (!report.empty()) {
                        ++gOutOfSyncReports;
                        ShowMessage(report.c_str(), 0, 1, 0, 0);
                    }
                }
                // The slot is emptied before the answer is sent, since the answer is what lets the
                // host send the next state into it.
                gSyncUnitId = kNoSyncUnit;
                RMT_SendSimpleMessage(kMsgSyncAck, gLocalTeam, 1);
            }
            if (RMT_ReadSyncInput() == kKeyEsc) break;
        }
    }
    // Reached by the host and the other machines alike, also after Esc or the end of the network
    // game.
    WriteDiagnosticSave();
    if (timerRan) gGameTimer.start(true);
}

void RMT_OnUnitState(uint16_t unitId, const uint8_t* payload) {
    // Keeps the state for the waiting loop and compares nothing itself. The payload must hold a
    // full 63-byte state, as that many bytes are copied.
    gSyncUnitId = unitId;
    std::memcpy(gSyncUnitState.data(), payload, gSyncUnitState.size());
}

void RMT_OnSyncAnswer(int team) { gSyncAck[size_t(team)] = 1; }

void RMT_OnSyncDone() { gSyncDone = 1; }
