// The receiver of game messages: the pass, the checks of each message against its catalogue
// row and its sender, the unit messages' routing and deferral, and the handlers of the game
// and session messages.
#include "multiplayer/remotestate.h"

#include <cstdio>
#include <cstring>

#include "core/clans.h"
#include "core/settings.h"
#include "media/soundmanager.h"
#include "multiplayer/catalogue.h"
#include "multiplayer/chatroom.h"
#include "multiplayer/gamemessage.h"
#include "multiplayer/outofsync.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/sessionlinks.h"
#include "multiplayer/setuproom.h"
#include "multiplayer/teamdata.h"
#include "multiplayer/turnsync.h"
#include "ui/scrolllist.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitvalues.h"

// Moves what the network library has queued into game state. RemoteStateMachine reads one item at
// a time into gInMessage; a game message is copied to the stack, tested for framing, type, size,
// range and sender, and then applied to its unit, queued on it, deferred until the unit exists, or
// given to a handler that reads the payload through a MessageReader. A rejected game message is
// counted in gMessageDrops and the pass goes on. The per-team arrays, the deferred list and its
// byte count outlast a pass, so RMT_ResetSession has to clear them between games.
std::array<uint8_t, kNetTeams> gTurnBarrierCount{};
std::array<uint8_t, kNetTeams> gUnitsIdleCount{};
std::array<uint8_t, kNetTeams> gLeaveCount{};
std::array<uint8_t, kNetTeams> gSyncAck{};
std::array<uint8_t, kNetTeams> gDropPending{};
namespace {
// Set by onTurnEnded when a team other than gTurnTeam reports its end in turn-based play;
// RMT_TakeEarlyTurnEnd hands it out once and clears it.
std::array<uint8_t, kNetTeams> gTurnEndedEarly{};
}  // namespace
int32_t gGameNumber = 0;
int32_t gRemoteTeamCount = 0;
int32_t gLobbyState = 0;
std::vector<DeferredMessage> gDeferredMessages;
MultiSetupMenu* gSetupMenu = nullptr;

namespace {

// One past the last network team (0 to 5), so the kNetTeams arrays here have no entry for it.
// Message types that namedTeam lets name it must not index those arrays.
constexpr int kAlienSlot = 6;
// Base number: the team index is added, so team 2 plays voice 2092.
constexpr int32_t kTeamEndedVoice = 2090;
constexpr int16_t kTeamEndedVoicePriority = 60;
constexpr uint16_t kChatTextAloneBit = 0x8000;

const char* const kTeamNames[kNetTeams] = {"Red Team", "Green Team", "Blue Team",
                                            "Gray Team", "Yellow Team", "Magenta Team"};

// Bytes 3 and 4 hold the payload length, low byte first; the result adds the header. Length bytes
// 0x2C 0x01 mean 300 payload bytes plus the header. 0 means that not even a header is there.
size_t framedSize(const uint8_t* m, size_t available) {
    if (available < size_t(kGameMessageHeader)) return 0;
    return size_t(uint16_t(m[3] | (m[4] << 8))) + size_t(kGameMessageHeader);
}

// Low byte first, unsigned. Depending on the type the value is a unit, a team, a slot or a count;
// users that need a sign cast it to int16_t themselves.
uint16_t idOf(const uint8_t* m) { return uint16_t(m[1] | (m[2] << 8)); }

/** Whether the player plays the team (the alien team is the host's). */
bool playsTeam(int32_t player, int team) {
    const RemotePlayState& rp = gOurCallback;
    // kNoPlayer is refused first because a vacated slot holds kNoPlayer too and would otherwise
    // match an unknown sender.
    if (player == kNoPlayer || team < 0 || team > kAlienSlot) return false;
    if (team == kAlienSlot) return player == rp.hostPlayerId;
    return rp.teamPlayerIds[size_t(team)] == player;
}

/** The team of a unit: its own when it exists here, else the one its id belongs to. */
int unitTeam(uint16_t id) {
    if (UNITINFO* u = gUnitsById.findUnit(id)) return u->team;
    // Ids are dealt in blocks starting at 1: 1 to kUnitIdsPerTeam belong to team 0, the next block
    // to team 1. Id 0 gives -1, which playsTeam refuses.
    return id == 0 ? -1 : (int(id) - 1) / kUnitIdsPerTeam;
}

/** The bytes the deferred messages hold. */
size_t gDeferredBytes = 0;

// Keeps a copy of the whole message, header included, since RMT_ReplayDeferred later finds the
// unit by the id in it. When the bound would be passed, the new message is the one lost and the
// older ones stay in order. With 32760 bytes held, 7 more fit and 8 do not.
void defer(const uint8_t* m, size_t n, int32_t sender) {
    if (gDeferredBytes + n > kMaxDeferredBytes) {
        ++gMessageDrops.deferredFull;
        return;
    }
    gDeferredMessages.push_back({sender, std::vector<uint8_t>(m, m + n)});
    gDeferredBytes += n;
}

// A unit that has already taken a message, or still has some waiting, must queue the next one;
// applying it at once would overtake the earlier ones.
bool canTakeNow(const UNITINFO* u) { return !u->message_applied && u->pending_messages.empty(); }

void routeUnitMessage(const uint8_t* m, size_t n, int32_t sender) {
    UNITINFO* u = gUnitsById.findUnit(idOf(m));
    if (!u) {
        defer(m, n, sender);
    } else if (canTakeNow(u) && RMT_ApplyUnitMessage(u, m, n)) {
        // Makes canTakeNow fail for the following messages, which then wait in the unit's queue.
        u->message_applied = 1;
    } else {
        u->queueRemoteData(m, n);
    }
}

/** 77: the units the count names wake (state 4, orders kept); the sender's own only. */
void wakeUnits(uint8_t* m, size_t n, int32_t sender) {
    // Read before the loop, because the loop overwrites these two header bytes. A negative count
    // wakes nothing.
    const int count = int16_t(idOf(m));
    MessageReader ids(m + kGameMessageHeader, n - size_t(kGameMessageHeader));
    for (int i = 0; i < count; ++i) {
        const uint16_t id = ids.u16();
        if (ids.failed()) break;
        // A unit of another player is skipped and counted; the rest of the list is still handled.
        if (!playsTeam(sender, unitTeam(id))) {
            ++gMessageDrops.sender;
            continue;
        }
        // The header's count is replaced by this unit's id, so that a deferred or queued copy
        // names one unit like an ordinary unit message. The list being read lies behind the header
        // and is not touched.
        m[1] = uint8_t(id);
        m[2] = uint8_t(id >> 8);
        UNITINFO* u = gUnitsById.findUnit(id);
        if (!u) defer(m, n, sender);
        else if (canTakeNow(u)) u->replaceOrders(u->orders, 4);
        else u->queueRemoteData(m, n);
    }
}

bool sizeFits(const MessageRow& row, int id, size_t n) {
    switch (row.sizeKind) {
        case PayloadSize::kFixed: return n == row.size;
        case PayloadSize::kMinimum: return n >= row.size;
        // The id is the number of entries: id 3 with a row size of 2 needs exactly 6 bytes. A
        // negative id is refused before the multiplication.
        case PayloadSize::kCounted: return id >= 0 && n == size_t(id) * row.size;
    }
    return false;
}

/** The team a team-typed message names, or -1 when it names none. */
int namedTeam(int type, uint16_t id) {
    int team = type == kMsgChat ? (id & ~kChatTextAloneBit) : int16_t(id);
    // A unit may be the aliens', and the turn token goes round to the aliens too (the host
    // plays them).
    const int last = type == kMsgUnitCreated || type == kMsgTurnToken ? kAlienSlot : kNetTeams - 1;
    // The other types were read as signed, so an id of 0xFFFF becomes -1 and names no team.
    return team >= 0 && team <= last ? team : -1;
}

/** The catalogue's checks: size, id range and sender. */
bool passesChecks(const MessageRow& row, int type, uint16_t id, size_t n, int32_t sender) {
    if (!sizeFits(row, int16_t(id), n)) {
        ++gMessageDrops.size;
        return false;
    }
    // A chat text shown alone names no team: only the host sends it.
    if (type == kMsgChat && (id & kChatTextAloneBit)) {
        const bool ok = sender != kNoPlayer && sender == gOurCallback.hostPlayerId;
        if (!ok) ++gMessageDrops.sender;
        return ok;
    }
    // The handlers index per-team arrays without testing the team again, so this is where an
    // out-of-range team has to stop.
    if (row.id == IdMeaning::kTeam && namedTeam(type, id) < 0) {
        ++gMessageDrops.range;
        return false;
    }
    // Even a row open to any member needs a known sender.
    bool ok = sender != kNoPlayer;
    switch (row.sender) {
        case Sender::kAnyMember: break;
        case Sender::kTeamOwner: ok = ok && playsTeam(sender, namedTeam(type, id)); break;
        case Sender::kHost: ok = ok && sender == gOurCallback.hostPlayerId; break;
        case Sender::kUnitOwner: ok = ok && playsTeam(sender, unitTeam(id)); break;
    }
    if (!ok) ++gMessageDrops.sender;
    return ok;
}

// Looks at teams 0 to 5; absent and eliminated teams do not hold up the turn.
bool presentTeamStillPlaying() {
    for (int t = 0; t < kNetTeams; ++t) {
        const uint8_t kind = gTeams[t].kind;
        if (kind != kTeamNone && kind != kTeamEliminated && !gTeams[t].turn_ended) return true;
    }
    return false;
}

void onTurnEnded(int team) {
    if (gPlayMode == kPlayTurnBased) {
        // Only the team whose turn it is can end it; a team whose turn has not come here yet
        // has it ended as soon as it comes (its player is ahead of this machine).
        if (team != gTurnTeam) {
            gTurnEndedEarly[size_t(team)] = 1;
            return;
        }
        gTeams[team].turn_ended = 1;
        gGameState = kGameStateTurnEnded;
        return;
    }
    // Set before presentTeamStillPlaying is asked, so the last team to finish counts as finished
    // and is not announced.
    gTeams[team].turn_ended = 1;
    ShortenTurnTimers();
    if (presentTeamStillPlaying()) {
        char text[64];
        std::snprintf(text, sizeof text, "%s has ended turn.", kTeamNames[team]);
        ShowMessage(text, 0, 0, 0, 0);
        gSoundManager.playVoice(kTeamEndedVoice + team, kTeamEndedVoice + team, kTeamEndedVoicePriority);
    }
}

// Reads in wire order: 14 bytes for each of the two ledgers, then five 16-bit values, 38 bytes
// together. The totals are built in a local and stored only if the reader did not run out, so a
// short payload leaves the old totals whole.
void onComplexTotals(int team, MessageReader& p) {
    ComplexTotals t;
    for (ResourceLedger* l : {&t.material, &t.gold}) {
        l->production = p.i16();
        l->consumption = p.i16();
        l->lastStorage = p.i32();
        l->storage = p.i32();
        l->capacity = p.i16();
    }
    t.power_consumption = p.i16();
    t.power_production = p.i16();
    t.power_capacity = p.i16();
    t.usable_power = p.i16();
    t.mine_construction = p.i16();
    if (!p.failed() && gTeams[team].catalogue) gTeams[team].catalogue->setComplexTotals(t);
}

void onUnitCreated(int team, MessageReader& p) {
    const int32_t type = p.i32();
    const int16_t x = p.i16(), y = p.i16();
    const uint16_t id = p.u16();
    // The id must be free and lie in the named team's own block, which keeps unitTeam's answer the
    // same before and after the unit exists. The position is tested against the map before
    // anything is placed.
    if (p.failed() || type < 0 || type >= kUnitTypeCount || x < 0 || y < 0 || x >= gMapWidth || y >= gMapHeight ||
        id == 0 || gUnitsById.findUnit(id) || (int(id) - 1) / kUnitIdsPerTeam != team) {
        ++gMessageDrops.range;
        return;
    }
    // The flag is raised for this one placement and then put back to its former value, so a caller
    // that had set it finds it unchanged.
    const uint8_t keep = gKeepUnitStores;
    gKeepUnitStores = 1;
    PlaceNewUnit(uint8_t(team), type, x, y, id);
    gKeepUnitStores = keep;
}

void onTeamStores(int team, MessageReader& p) {
    // This value is not used, but must be read past so that material and gold come from the right
    // bytes.
    p.i16();
    const int16_t material = p.i16(), gold = p.i16();
    UnitCatalogue* c = gTeams[team].catalogue;
    if (!p.failed() && c && c->complex()) AddToTeamStores(c->complex(), material, gold);
}

void onTeamClan(int team, MessageReader& p) {
    const int clan = p.u8();
    if (clan >= kClanCount) {
        ++gMessageDrops.range;
        return;
    }
    // The clan settings of the teams follow one another from the red team's. The setting is stored
    // before the catalogue is set up again for the team.
    gSettings.setInt(kSettingRedTeamClan + team, clan);
    InitTeamCatalogue(team);
}

/** 31: the slot's player left; believed for the sender's own slot, or for a player the
 *  library no longer lists. */
void onSlotRelease(uint16_t slot, int32_t sender) {
    if (slot >= kNetTeams) {
        ++gMessageDrops.range;
        return;
    }
    RemotePlayState& rp = gOurCallback;
    const int32_t player = rp.teamPlayerIds[slot];
    // An already empty slot has nobody to release.
    if (player == kNoPlayer || player == 0) return;
    // The host is believed for any slot. Another sender is believed for a foreign slot only when
    // the library has stopped listing that slot's player.
    if (player != sender && sender != rp.hostPlayerId && RMT_LibraryListsPlayer(player)) {
        ++gMessageDrops.sender;
        return;
    }
    // Runs while the slot still names the player; the slot is emptied afterwards.
    RMT_PlayerLeft(player);
    rp.teamPlayerIds[slot] = kNoPlayer;
}

/** The game and session messages' handlers; false ends the pass. */
bool handle(int type, uint16_t id, MessageReader& p, int32_t sender) {
    // Is -1 for a message whose id does not name a team; only the cases for team messages may use
    // it as an index.
    const int team = namedTeam(type, id);
    switch (type) {
        // The synchronisation counts end the pass at once, so the caller sees this count before a
        // later message can change it.
        case kMsgTurnBarrier: gTurnBarrierCount[size_t(team)] = p.u8(); return false;
        case kMsgUnitsIdle: gUnitsIdleCount[size_t(team)] = p.u8(); return false;
        case kMsgTeamIndex:
        case kMsgTeamValue: return false;
        case kMsgTurnEnded: onTurnEnded(team); break;
        case kMsgComplexTotals: onComplexTotals(team, p); break;
        case kMsgUnitCreated: onUnitCreated(team, p); break;
        case kMsgTeamStores: onTeamStores(team, p); break;
        case kMsgTeamInfo: RMT_OnTeamInfo(team, p); break;
        case kMsgUnitTypeValues: RMT_OnUnitTypeValues(team, p); break;
        case kMsgStartLocation: RMT_OnStartLocation(team, p); break;
        case kMsgCargoCleared: RMT_OnStartWithdrawn(team); break;
        case kMsgGameNumber: RMT_OnGameNumber(p); break;
        case kMsgSyncAck: RMT_OnSyncAnswer(team); break;
        case kMsgSyncDone: RMT_OnSyncDone(); break;
        case kMsgTeamClan: onTeamClan(team, p); break;
        case kMsgSlotRelease: onSlotRelease(id, sender); break;
        case kMsgPause: PauseGame(team); break;
        case kMsgResume: ResumeGame(team); break;
        case kMsgAutoSave:
            if (!gGameEnded) AutoSaveGame();
            break;
        case kMsgVictory: SetGameWinner(team); break;
        case kMsgLeaveGame: {
            // Read in its own statement because C++ does not fix the order in which call arguments
            // are evaluated; two reads in one call could swap the bytes.
            const uint8_t count = p.u8();
            RMT_OnLeaveNotice(team, count, p.u8());
            break;
        }
        case kMsgLeaveCount: RMT_OnLeaveAnswer(team, p.u8()); break;
        case kMsgTurnToken: {
            const uint8_t fired = p.u8();
            RMT_OnTurnToken(team, fired, p.i32());
            break;
        }
        default: RMT_HandleRoomMessage(type, id, p, sender); break;
    }
    return true;
}

void takeChatLine() {
    RemotePlayState& rp = gOurCallback;
    // Layout: text, NUL, two colour bytes. "Hi" has its NUL at offset 2 and therefore needs at
    // least 5 bytes.
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(gInMessage, 0, size_t(gInLength)));
    // The colour follows the text's NUL; a line without both inside what came is dropped.
    if (!end || end - gInMessage + 3 > gInLength) {
        ++gMessageDrops.badChat;
        return;
    }
    const int16_t colour = RMT_ChatColourOf(gInMessage, gInLength);
    const std::string text(reinterpret_cast<const char*>(gInMessage));
    // The open chat room's list keeps the line in the history and shows it.
    if (rp.chatScreen) rp.chatScreen->addText(text.c_str(), uint16_t(colour));
    else rp.chatHistory.emplace_back(text, colour);
}

// The notice may come without a NUL, so its length is also bounded by gInLength.
void showNotice() {
    // A copy: the box's keep-alive polls again and overwrites gInMessage.
    const std::string text(reinterpret_cast<const char*>(gInMessage), strnlen(reinterpret_cast<const char*>(gInMessage), size_t(gInLength)));
    ShowMessage(text.c_str(), 0, 1, gRemotePlay ? 0 : 1, 0);
}

// The state is tested again before each team, since dropping one may end the game. The flag is
// cleared before the call, so a pass run from inside it does not drop the same team twice.
void dropDepartedTeams() {
    for (int t = kNetTeams - 1; t >= 0; --t) {
        if (gGameState == kGameStateLeaving || gGameEnded) return;
        if (gDropPending[size_t(t)]) {
            gDropPending[size_t(t)] = 0;
            RMT_DropPlayer(t, kDropNotResponding);
        }
    }
}

}  // namespace

bool RMT_DispatchGameMessage(int32_t sender) {
    // The handlers read a copy: one that opens a modal box polls again into gInMessage.
    uint8_t m[kGameMessageMax + 1];
    const size_t n = size_t(gInLength);
    std::memcpy(m, gInMessage, n);
    m[n] = 0;
    // The framed length must match what arrived exactly; a cut message and one with trailing bytes
    // are both refused.
    if (n < size_t(kGameMessageHeader) || framedSize(m, n) != n) {
        ++gMessageDrops.malformed;
        return true;
    }
    const int type = m[0];
    const uint16_t id = idOf(m);
    // The type is bounded before it is used to look up a catalogue row.
    if (type > kLastGameMessageType || IsIgnoredMessage(type)) {
        ++gMessageDrops.ignored;
        return true;
    }
    const MessageRow& row = MessageRowOf(type);
    const size_t payload = n - size_t(kGameMessageHeader);
    if (!passesChecks(row, type, id, payload, sender)) return true;
    // Handled ahead of the unit messages because its id is a count, not a unit.
    if (type == kMsgUnitsWake) {
        wakeUnits(m, n, sender);
        return true;
    }
    if (IsUnitMessage(type)) {
        routeUnitMessage(m, n, sender);
        return true;
    }
    // The handler gets a bare pointer without a length and so depends on the size check above.
    if (type == kMsgUnitState) {
        RMT_OnUnitState(id, m + kGameMessageHeader);
        return true;
    }
    if (type == kMsgSaveRequest) {
        RMT_OnSaveRequest(m + kGameMessageHeader, int(payload));
        return true;
    }
    MessageReader p(m + kGameMessageHeader, payload);
    return handle(type, id, p, sender);
}

ItemStep RMT_DispatchItem(int32_t kind, int32_t sender) {
    switch (kind) {
        case 0: return RMT_DispatchGameMessage(sender) ? ItemStep::kNext : ItemStep::kReturn;
        case 1: takeChatLine(); return ItemStep::kStop;  // one chat line per pass
        case 4: showNotice(); return ItemStep::kStop;
        // An unknown kind ends the pass without dropping departed teams.
        default: return ItemStep::kReturn;
    }
}

void RemoteStateMachine() {
    int32_t kind = 0;
    while (RMT_ReceiveMessage(&kind)) {
        RMT_FlushQueue();
        const ItemStep step = RMT_DispatchItem(kind, gOurCallback.lastHeardID);
        // A return skips dropDepartedTeams, whose flags stay set for a later pass; a stop still
        // runs it.
        if (step == ItemStep::kReturn) return;
        if (step == ItemStep::kStop) break;
    }
    dropDepartedTeams();
}

void RMT_Poll() {
    RMT_SendPendingLeaves();
    RemoteStateMachine();
}

bool RMT_PollInMenu() {
    RMT_SendPendingLeaves();
    RemoteStateMachine();
    // The refresh request is taken by reading it: a second call returns false until something
    // raises it again.
    if (!gSetupMenu || !gSetupMenu->needsRefresh) return false;
    gSetupMenu->needsRefresh = 0;
    return true;
}

void RMT_ReplayDeferred(UNITINFO* unit) {
    std::vector<DeferredMessage> kept;
    for (DeferredMessage& d : gDeferredMessages) {
        const uint8_t* m = d.bytes.data();
        if (idOf(m) != unit->id) {
            kept.push_back(std::move(d));
            continue;
        }
        // The message leaves the list whether it is queued or refused, so its bytes come off the
        // total in both cases.
        gDeferredBytes -= d.bytes.size();
        // The check the message met on arrival, now against the team the unit was made for
        // (a hit is checked where it applies).
        if (m[0] != kMsgUnitHit && !playsTeam(d.sender, unit->team)) {
            ++gMessageDrops.sender;
            continue;
        }
        // Queued, not applied, so the messages keep their arrival order ahead of newer ones.
        unit->queueRemoteData(m, d.bytes.size());
    }
    gDeferredMessages.swap(kept);
    // Swapping with a temporary gives the storage back, which clear() would not.
    if (gDeferredMessages.empty()) std::vector<DeferredMessage>().swap(gDeferredMessages);
}

bool RMT_TakeEarlyTurnEnd(int team) {
    // The range test also covers the alien slot, 6, which has no entry in the array.
    if (team < 0 || team >= kNetTeams || !gTurnEndedEarly[size_t(team)]) return false;
    gTurnEndedEarly[size_t(team)] = 0;
    return true;
}

void RMT_SetSetupMenu(MultiSetupMenu* menu) {
    gSetupMenu = menu;
    if (menu) menu->chosenGame = -1;
}

void RMT_ResetSession() {
    gGameNumber = 0;
    gLocalTeam = 0;
    gRemoteTeamCount = 0;
    gLobbyState = 0;
    std::vector<DeferredMessage>().swap(gDeferredMessages);
    // Must be reset together with the list; a stale total would shrink the room for deferred
    // messages for the rest of the run.
    gDeferredBytes = 0;
    gTurnBarrierCount.fill(0);
    gUnitsIdleCount.fill(0);
    gLeaveCount.fill(0);
    gSyncAck.fill(0);
    gDropPending.fill(0);
    gTurnEndedEarly.fill(0);
    gOurCallback.departed.clear();
    gOurCallback.sessionGone = false;
    RMT_ForgetReceivedStarts();
}
