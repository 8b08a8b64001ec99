// The set-up room's protocol: slot requests and assignments, player names, room lines, the
// host's options and game settings, the start handshake, in-game chat and the draw vote.
// Every handler runs inside the receive pass after the message passed its catalogue row
// (size, id range, who may send it); the checks here are the room's own: which machine
// handles it, whose room id it names, and the ranges of its fields.
#include "multiplayer/setuproom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/colortables.h"
#include "VRK/input.h"
#include "VRK/keycodes.h"
#include "core/localrandom.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "media/soundmanager.h"
#include "multiplayer/placeholders.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "multiplayer/sessionlinks.h"
#include "multiplayer/teamdata.h"
#include "platform/systime.h"
#include "ui/messagebox.h"
#include "world/coverage.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"

// Counts refused messages by reason: notHost for one handled on the wrong machine, roomId for an
// id that does not fit its sender or slot, range for a field out of bounds, closed for one that
// comes while no room is open. A refusal changes nothing else in the room.
RoomDrops gRoomDrops;

namespace {

// The in-game settings block of message 17, as RMT_WriteSettings lays it out. Its last field, a
// 16-bit value, starts at byte 63, so the block ends at 65.
constexpr int kSettingsBytes = 65;
constexpr int kStartBytes = 16;
constexpr int kStartConfirmBytes = 72;
constexpr int kRoomAnswerBytes = 220;
constexpr uint32_t kStartWaitMs = 30000;
// Marks a chat line that is shown without a team name before it. A sender passes id -1, which
// arrives as 0xFFFF and so has this bit set.
constexpr uint16_t kTextAloneBit = 0x8000;
constexpr int32_t kChatSound = 1726;
constexpr int kAlienSlot = 6;
constexpr int32_t kStateNewGame = 6;
constexpr int32_t kStateSavedGame = 11;
constexpr int kLastFileType = 9;
constexpr int kLastPlayMode = 2;
constexpr int kLastVictoryType = 5;
constexpr int kFirstLevelRow = kSettingRawNormalLow;
constexpr int kLastLevelRow = kSettingMaxResources;
constexpr const char* kVersionText = "v1.1c";

const char* const kTeamNames[kNetTeams] = {"Red Team", "Green Team", "Blue Team",
                                            "Gray Team", "Yellow Team", "Magenta Team"};

MultiSetupMenu* openRoom() { return gSetupMenu && gLobbyState == 1 ? gSetupMenu : nullptr; }

// Reads a fixed-width text field and cuts it at the first zero byte. A field without a zero keeps
// all n characters, so the result never runs past the field.
std::string fieldText(MessageReader& p, size_t n) {
    std::string s(n, '\0');
    p.bytes(s.data(), n);
    s.resize(strnlen(s.c_str(), n));
    return s;
}

// Writes text as exactly n bytes, the counterpart of fieldText. At most n - 1 characters go in, so
// a zero always ends the field: with n of 4, "abcdef" goes out as "abc" and a zero.
void writeField(MessageWriter& w, const std::string& text, size_t n) {
    std::string s = text.substr(0, n - 1);
    s.resize(n, '\0');
    w.bytes(s.data(), n);
}

// In slotPlayer, 0 is an empty slot, -1 one the host has reserved, and a positive number the room
// id of its holder. A search for 0 would find the first empty slot, so callers rule out ids of 0
// and below first.
int slotOfRoomId(const MultiSetupMenu& m, int16_t roomId) {
    for (int s = 0; s < kNetTeams; ++s)
        if (m.slotPlayer[size_t(s)] == roomId) return s;
    return -1;
}

/** The player a room id was given to, as far as this machine knows: the player of the slot
 *  holding it, or for the host the player it gave it to; kNoPlayer when unknown. */
int32_t ownerOfRoomId(const MultiSetupMenu& m, int16_t roomId) {
    // A slot that is only reserved holds -1 instead of the id, so this search misses it. The
    // host's givenRoomIds list below then supplies the owner.
    const int s = slotOfRoomId(m, roomId);
    if (s >= 0 && gOurCallback.teamPlayerIds[size_t(s)] != kNoPlayer) return gOurCallback.teamPlayerIds[size_t(s)];
    for (const auto& [id, player] : m.givenRoomIds)
        if (id == roomId) return player;
    return kNoPlayer;
}

/** Whether the room id may be the sender's: not known to be another player's. */
bool roomIdIsSenders(const MultiSetupMenu& m, int16_t roomId, int32_t sender) {
    if (roomId <= 0) return false;
    const int32_t owner = ownerOfRoomId(m, roomId);
    // An id with no known owner passes, because a joiner hears ids that the host gave to others
    // and may have no record of them yet.
    return owner == kNoPlayer || owner == sender;
}

// Empties the parallel records of one slot together, so that no name, ready mark or player id
// outlives its room id. The reservedFor entry can stay, as onSlotRequest reads it just for slots
// marked -1.
void clearSlot(MultiSetupMenu& m, int slot) {
    m.slotNames[size_t(slot)].clear();
    m.slotPlayer[size_t(slot)] = 0;
    m.slotReady[size_t(slot)] = 0;
    gOurCallback.teamPlayerIds[size_t(slot)] = kNoPlayer;
    m.clearSlot(slot);  // the menu's own emptying last: a continued game's slot shows its team's name
}

// RMT_SendMessage takes just a destination, so the message has to be begun, filled and finished
// directly before it. The other senders here keep the same order.
void send(int type, int id, const std::vector<uint8_t>& payload, int16_t to) {
    MessageWriter w = RMT_BeginMessage(type, id);
    if (!payload.empty()) w.bytes(payload.data(), payload.size());
    RMT_FinishMessage(w);
    RMT_SendMessage(to);
}

void sendEmpty(int type, int id, int16_t to) { send(type, id, {}, to); }

// -------------------------------------------------------------------------------------
// Joining a room

/** 81: the host answers with the room, or that the asker is banned. */
void onJoinRoom(MultiSetupMenu& m, int32_t sender) {
    if (!m.isHost) {
        ++gRoomDrops.notHost;
        return;
    }
    // The asker may have connected a moment ago, so the list is brought up to date before his name
    // is looked up in it.
    RMT_RefreshPlayerList();
    const char* name = RMT_PlayerNameById(sender);
    bool banned = false;
    // Bans go by player name, regardless of case. A player whose name cannot be found counts as
    // not banned.
    for (const std::string& b : gOurCallback.bannedNames)
        if (name && strcasecmp(b.c_str(), name) == 0) banned = true;
    MessageWriter w = RMT_BeginMessage(kMsgRoomContents, 0);
    // The first number tells the joiner how to read the rest: 1 is a ban, and 0 means that the
    // slots' names, room ids and player ids follow, in the order onRoomContents reads them.
    w.i32(banned ? 1 : 0);
    if (!banned) {
        for (const std::string& n : m.slotNames) writeField(w, n, kRoomNameBytes);
        for (int16_t id : m.slotPlayer) w.i16(id);
        for (int32_t player : gOurCallback.teamPlayerIds) w.i32(player);
    } else {
        // The ban answer is filled with zeros to its full length: 4 bytes for the number and 216
        // zeros make 220.
        for (int i = 0; i < kRoomAnswerBytes - 4; ++i) w.u8(0);
    }
    RMT_FinishMessage(w);
    RMT_SendMessage(int16_t(sender));
}

/** 82 at a joiner. */
void onRoomContents(MultiSetupMenu& m, MessageReader& p) {
    if (m.isHost) {
        ++gRoomDrops.notHost;
        return;
    }
    // RMT_SendBanned sends the same answer to a player who is already in the room, so this branch
    // must also give up a slot he holds.
    if (p.i32() == 1) {
        m.addChatLine("You have been banned from this game.", int16_t(RoomGreen()));
        // A mySlot of kNetTeams or more means no slot is held. The release has to go out before
        // the port closes on the next line.
        if (m.mySlot < kNetTeams) RMT_SendSlotRelease(m.mySlot);
        RMT_ClosePort(kCloseRoom);
        // Out of state 1, RMT_HandleRoomMessage drops the room messages that still arrive.
        gLobbyState = 2;
        m.needsRefresh = 1;
        return;
    }
    // The whole table is read into locals first, so a message that turns out too short leaves the
    // room as it was.
    std::array<std::string, kNetTeams> names;
    std::array<int16_t, kNetTeams> ids{};
    std::array<int32_t, kNetTeams> players{};
    for (std::string& n : names) n = fieldText(p, kRoomNameBytes);
    for (int16_t& id : ids) id = p.i16();
    for (int32_t& pl : players) pl = p.i32();
    if (p.failed()) return;
    for (int s = 0; s < kNetTeams; ++s) {
        m.slotNames[size_t(s)] = names[size_t(s)];
        m.slotPlayer[size_t(s)] = ids[size_t(s)];
        // A player id of 0 in the message is stored as kNoPlayer, the value the rest of the room
        // tests for.
        gOurCallback.teamPlayerIds[size_t(s)] = players[size_t(s)] == 0 ? kNoPlayer : players[size_t(s)];
        // The answer carries no ready marks, so a slot with a name counts as ready and one without
        // does not.
        m.slotReady[size_t(s)] = names[size_t(s)].empty() ? 0 : 1;
    }
    m.needsRefresh = 1;
}

/** 29 at the host: the slot table. */
void onSlotRequest(MultiSetupMenu& m, int16_t wanted, MessageReader& p, int32_t sender) {
    if (!m.isHost) {
        ++gRoomDrops.notHost;
        return;
    }
    const int16_t askerId = p.i16();
    // playerCount grows when a joiner reports his slot taken, so seats that are merely reserved
    // are not in it yet. Those are caught further down, where no free slot is left and the grant
    // says kRoomFull.
    if (m.playerCount >= m.maxPlayers) {
        MessageWriter w = RMT_BeginMessage(kMsgRoomFull, askerId);
        w.u8(0);
        RMT_FinishMessage(w);
        RMT_SendMessage(int16_t(sender));
        return;
    }
    RMT_RefreshPlayerList();
    // A second request while the slot given for the first one is still reserved (Join pressed
    // again before the answer came) gets that answer again: one player never holds two slots.
    // The asker keeps his room id only when it is a slot's and his own; else a fresh one.
    const int held = askerId > 0 ? slotOfRoomId(m, askerId) : -1;
    const bool ownId = held >= 0 && ownerOfRoomId(m, askerId) == sender;
    if (askerId > 0 && held >= 0 && !ownId) ++gRoomDrops.roomId;
    int slot = -1;
    int16_t roomId = askerId;
    for (int s = 0; s < kNetTeams && slot < 0; ++s)
        if (m.slotPlayer[size_t(s)] == -1 && m.reservedFor[size_t(s)] == sender) slot = s;
    // Example: a player asks for slot 2 and gets it, so slot 2 is -1 and reserved for him. If he
    // asks again for slot 3 before filling it, the search finds slot 2, and he gets slot 2 and the
    // same room id again.
    if (slot >= 0) {
        for (const auto& [id, player] : m.givenRoomIds)
            if (player == sender) roomId = id;
    } else {
        if (!ownId) roomId = RMT_NewRoomId(m);
        // The wanted slot is granted only when it is in range and empty. Otherwise the loop below
        // takes the lowest empty one: if he wants 1 and it is taken while 0 and 4 are free, he
        // gets 0.
        slot = wanted >= 0 && wanted < kNetTeams && m.slotPlayer[size_t(wanted)] == 0 ? wanted : -1;
    }
    for (int s = 0; s < kNetTeams && slot < 0; ++s)
        if (m.slotPlayer[size_t(s)] == 0) slot = s;
    if (slot < 0) slot = kRoomFull;
    if (slot < kNetTeams) {
        // Done before the table is written into the answer, so the next player who asks cannot be
        // given this slot while the grant is on its way.
        m.slotPlayer[size_t(slot)] = -1;  // reserved until the asker fills it
        m.reservedFor[size_t(slot)] = sender;
    }
    // Old entries of this player and of this id go first, so the list holds one id per player and
    // one player per id, and ownerOfRoomId can stop at its first match.
    m.givenRoomIds.erase(std::remove_if(m.givenRoomIds.begin(), m.givenRoomIds.end(),
                                        [&](const auto& e) { return e.second == sender || e.first == roomId; }),
                         m.givenRoomIds.end());
    m.givenRoomIds.emplace_back(roomId, sender);
    // The asker's room id travels as the message's own id. The body holds the host's id, the six
    // names, the six room ids and the slot, in the order onSlotGrant reads them.
    MessageWriter w = RMT_BeginMessage(kMsgSlotGrant, roomId);
    w.i16(int16_t(m.myId));
    for (const std::string& n : m.slotNames) writeField(w, n, kRoomNameBytes);
    for (int16_t id : m.slotPlayer) w.i16(id);
    w.i16(slot);
    RMT_FinishMessage(w);
    RMT_SendMessage(int16_t(sender));
    m.needsRefresh = 1;
}

// Tells the room that this player now sits in his slot. The fields go in the order onSlotFilled
// reads them: room id, slot, one byte it skips, and the name.
void sendSlotFilled(MultiSetupMenu& m) {
    MessageWriter w = RMT_BeginMessage(kMsgSlotFilled, m.roomId);
    w.i16(int16_t(m.myId));
    w.i16(m.mySlot);
    w.u8(1);
    writeField(w, m.playerName, kRoomNameBytes);
    RMT_FinishMessage(w);
    RMT_SendMessage(kToEveryone);
}

/** 30 at the asker. */
void onSlotGrant(MultiSetupMenu& m, int16_t myNewId, MessageReader& p) {
    const int16_t hostId = p.i16();
    std::array<std::string, kNetTeams> names;
    std::array<int16_t, kNetTeams> ids{};
    for (std::string& n : names) n = fieldText(p, kRoomNameBytes);
    for (int16_t& id : ids) id = p.i16();
    const int16_t slot = p.i16();
    // kRoomFull is a valid answer here, although it is no slot, and is dealt with next. A larger
    // or negative value is dropped before it can index an array.
    if (p.failed() || slot < 0 || slot > kRoomFull) {
        ++gRoomDrops.range;
        return;
    }
    if (slot == kRoomFull) {
        m.addChatLine("Sorry, the game is full.", int16_t(RoomGreen()));
        m.needsRefresh = 1;
        return;
    }
    // The host's answer again to a repeated request for the seat already taken.
    if (m.joinState == 2 && m.mySlot == slot && m.myId == myNewId) return;
    // The host takes slots through this grant too, and must not overwrite the room id it announces
    // as its own.
    if (!m.isHost) m.roomId = hostId;
    m.myId = myNewId;
    // When the player moves, the old seat's player id and ready mark are reset here. Names and
    // room ids are then taken over from the host's table, which can still show the old seat until
    // the slot-filled message is handled.
    if (m.mySlot < kNetTeams && m.mySlot != slot) clearSlot(m, m.mySlot);
    m.mySlot = uint8_t(slot);
    for (int s = 0; s < kNetTeams; ++s) {
        m.slotNames[size_t(s)] = names[size_t(s)];
        m.slotPlayer[size_t(s)] = ids[size_t(s)];
    }
    m.joinState = 2;
    m.slotReady[size_t(slot)] = 1;
    // The host's table still marks this slot -1. This message replaces the mark with the player's
    // id and name on the machines that receive it.
    sendSlotFilled(m);
    m.needsRefresh = 1;
    // Sent after the slot-filled message, because the host counts the two together. When one of
    // three players changes slots, the first message lowers the count from 3 to 2 for the old seat
    // and this one raises it back to 3.
    RMT_SendSimpleMessage(kMsgSlotTaken, slot, 1);
}

/** 35 at every machine. */
void onSlotFilled(MultiSetupMenu& m, MessageReader& p, int32_t sender) {
    const int16_t roomId = p.i16();
    const int16_t slot = p.i16();
    p.u8();
    const std::string name = fieldText(p, kRoomNameBytes);
    if (p.failed() || slot < 0 || slot >= kNetTeams) {
        ++gRoomDrops.range;
        return;
    }
    if (!roomIdIsSenders(m, roomId, sender)) {
        ++gRoomDrops.roomId;
        return;
    }
    // A slot taken by someone else stays his.
    const int16_t there = m.slotPlayer[size_t(slot)];
    // An empty (0) or reserved (-1) slot may be filled, and the holder may fill his own slot
    // again, as after a repeated grant.
    if (there > 0 && there != roomId) {
        ++gRoomDrops.roomId;
        return;
    }
    // A room id sits in one slot at a time, so a player who moves leaves his old one here. The
    // count is kept from going below zero.
    for (int s = 0; s < kNetTeams; ++s)
        if (m.slotPlayer[size_t(s)] == roomId && s != slot) {
            clearSlot(m, s);
            if (m.playerCount > 0) --m.playerCount;
        }
    // The message identifies just its sender, so a joiner finds the player ids of the other slots
    // by matching their names to the refreshed player list.
    if (!m.isHost) {
        RMT_RefreshPlayerList();
        for (int s = 0; s < kNetTeams; ++s)
            if (!m.slotNames[size_t(s)].empty()) {
                const int32_t id = RMT_FindPlayerByName(m.slotNames[size_t(s)].c_str());
                if (id != kNoPlayer) gOurCallback.teamPlayerIds[size_t(s)] = id;
            }
    }
    // Must follow the name search above, which still sees this slot's former name and could store
    // another player's id here.
    gOurCallback.teamPlayerIds[size_t(slot)] = sender;
    m.slotPlayer[size_t(slot)] = roomId;
    m.slotReady[size_t(slot)] = 1;
    m.slotNames[size_t(slot)] = name;
    m.needsRefresh = 1;
}

/** 79 at the host. */
void onSlotTaken(MultiSetupMenu& m) {
    if (!m.isHost) return;  // every machine hears it; only the host counts
    // One taken slot adds one player. RMT_StartGame later sets the same counter to zero and uses
    // it for the start answers.
    ++m.playerCount;
    // Tested for exactly 2, so the hint appears when the second player sits down and not again for
    // the third.
    if (m.playerCount == 2) m.addChatLine("Press Start to begin game.", int16_t(RoomGreen()));
    RMT_UpdateSessionInfo();
    m.needsRefresh = 1;
}

/** 36: the sender's own room id renamed. */
void onPlayerName(MultiSetupMenu& m, int16_t roomId, MessageReader& p, int32_t sender) {
    const std::string name = fieldText(p, kRoomNameBytes);
    // This also refuses id 0, which would otherwise match, and rename, every empty slot below.
    if (!roomIdIsSenders(m, roomId, sender)) {
        ++gRoomDrops.roomId;
        return;
    }
    for (int s = 0; s < kNetTeams; ++s)
        if (m.slotPlayer[size_t(s)] == roomId) m.slotNames[size_t(s)] = name;
    m.needsRefresh = 1;
}

/** 37: the host's settings block. */
void onHostOptions(MultiSetupMenu& m, int16_t roomId, MessageReader& p) {
    std::array<uint8_t, MultiSetupMenu::kSettingsBytes> block{};
    p.bytes(block.data(), block.size());
    // The block starts with the host's room id, lowest byte first, and it must equal the id the
    // message carries. Bytes 2C 01 00 00 give 0x012C, which is 300. On a mismatch the old settings
    // stay.
    const int32_t blockHost = int32_t(block[0] | (block[1] << 8) | (block[2] << 16) | (uint32_t(block[3]) << 24));
    if (p.failed() || blockHost != roomId) {
        ++gRoomDrops.roomId;
        return;
    }
    m.settings = block;
    m.roomId = roomId;
    m.needsRefresh = 1;
}

// -------------------------------------------------------------------------------------
// Starting

/** 32 at a joiner. */
void onGameStart(MultiSetupMenu& m) {
    if (m.isHost) {
        ++gRoomDrops.notHost;
        return;
    }
    // A player without a slot has no team in the game, so he leaves the room and his menu goes
    // back to its joining state.
    if (m.mySlot >= kNetTeams) {
        RMT_ClosePort(kCloseRoom);
        m.resetJoinMenu();
        m.addChatLine("The game has started with out you.", int16_t(RoomRed()));
        m.needsRefresh = 1;
        return;
    }
    gRemoteTeamCount = RMT_SetUpTeams();
    // State 3 closes the room to its ordinary messages. RMT_HandleRoomMessage still lets the start
    // confirmation through.
    gLobbyState = 3;
    MessageWriter w = RMT_BeginMessage(kMsgStartAnswer, m.roomId);
    w.i16(m.mySlot);
    w.i16(0);
    // The slot and the zero after it take 4 bytes, and 12 more zeros bring the answer to 16.
    for (int i = 4; i < kStartBytes; ++i) w.u8(0);
    RMT_FinishMessage(w);
    RMT_SendMessage(int16_t(gOurCallback.hostPlayerId));
}

/** 5 at the host: each joiner's slot counts once. */
void onStartAnswer(MultiSetupMenu& m, MessageReader& p, int32_t sender) {
    const int16_t slot = p.i16();
    if (!m.isHost) {
        ++gRoomDrops.notHost;
        return;
    }
    // The sender must be the player recorded for the slot he names, so nobody can answer for
    // another team.
    if (slot < 0 || slot >= kNetTeams || gOurCallback.teamPlayerIds[size_t(slot)] != sender) {
        ++gRoomDrops.range;
        return;
    }
    // playerCount is compared with the number of teams in RMT_StartGame, so a repeated answer must
    // not stand in for a missing one.
    if (m.startAnswered[size_t(slot)]) return;
    m.startAnswered[size_t(slot)] = 1;
    ++m.playerCount;
}

// -------------------------------------------------------------------------------------
// Settings, chat, draw

bool settingsInRange(const uint8_t* b) {
    const int32_t state = int32_t(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24));
    if (state != kStateNewGame && state != kStateSavedGame) return false;
    if (b[4] >= gWorldCount || b[6] > kLastFileType || b[7] > kLastPlayMode || b[24] > kLastVictoryType) return false;
    for (int row = kFirstLevelRow; row <= kLastLevelRow; ++row) {
        // The level rows lie two bytes apart from byte 31 on, so the third is at 31 + 2 * 2 = 35.
        // Bytes FF FF there read as -1, and the block is refused.
        const int at = 31 + 2 * (row - kFirstLevelRow);
        if (int16_t(b[at] | (b[at + 1] << 8)) < 0) return false;
    }
    return true;
}

// Reads a signed 16-bit value, low byte first: bytes 2C 01 give 300.
int16_t at16(const uint8_t* b, int at) { return int16_t(b[at] | (b[at + 1] << 8)); }

/** 17: the host's game settings. */
void onSettings(MessageReader& p) {
    uint8_t b[kSettingsBytes];
    if (!p.bytes(b, sizeof b)) return;
    if (!settingsInRange(b)) {
        ++gRoomDrops.range;
        return;
    }
    // The old values are kept because the lines below overwrite them, and the end of the method
    // has to know whether they changed.
    const int32_t oldTimer = gSettings.getInt(kSettingTimer), oldEndturn = gSettings.getInt(kSettingEndturn);
    const int32_t oldVisible = gSettings.getInt(kSettingAllVisible);
    gPlayMode = b[7];
    gSettings.setInt(kSettingPlayMode, b[7]);
    gSettings.setInt(kSettingAllVisible, b[8]);
    gSettings.setInt(kSettingQuickBuild, b[9]);
    gGameSpeed = b[10];
    gSettings.setInt(kSettingGameSpeed, b[10]);
    gSettings.setInt(kSettingLogFileDebug, b[11]);
    gSettings.setInt(kSettingDisableFire, b[12]);
    gSettings.setInt(kSettingTimer, at16(b, 14));
    gSettings.setInt(kSettingEndturn, at16(b, 16));
    gSettings.setInt(kSettingPauseMaxTime, at16(b, 18));
    gSettings.setInt(kSettingStartGold, at16(b, 20));
    gSettings.setInt(kSettingAutoSave, at16(b, 22));
    gVictoryType = b[24];
    gSettings.setInt(kSettingFlagType, b[25]);
    gSettings.setInt(kSettingFlagStart, b[26]);
    gSettings.setInt(kSettingFlagCount, b[27]);
    gSettings.setInt(kSettingFlagTime, b[28]);
    gTurnLimit = at16(b, 29);
    // The level rows must number 15 to fill bytes 31 to 60, as the next field is at 61. Adding a
    // row to the range moves what RMT_WriteSettings writes after it, so the offsets here have to
    // change with it.
    for (int row = kFirstLevelRow; row <= kLastLevelRow; ++row) gSettings.setInt(row, at16(b, 31 + 2 * (row - kFirstLevelRow)));
    gSettings.setInt(kSettingAlienSeperation, at16(b, 61));
    gSettings.setInt(kSettingAlienUnitValue, at16(b, 63));
    // While still in this state, the machine takes the host's game state, world and load file
    // along with the rest; this is what WaitForHostsStart waits for. In a running game those
    // fields are ignored, and the method goes on to apply the changes.
    if (gGameState == kGameStateLeaving) {
        gGameState = int32_t(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24));
        gSettings.setInt(kSettingWorld, b[4]);
        gSettings.setInt(kSettingGameFileNumber, b[5]);
        gSettings.setInt(kSettingGameFileType, b[6]);
        return;
    }
    // Rebuilding the maps is needed only when the visibility setting really changed, not on each
    // settings message.
    if (oldVisible != b[8]) RebuildTeamMaps(b[8] != 0, true);
    if (oldTimer != at16(b, 14) || oldEndturn != at16(b, 16))
        ShowMessage("NOTICE: Turn timers have been changed.", 0, 0, 0, 0);
}

/** 18: a chat line during the game. */
void onChat(uint16_t id, MessageReader& p, int32_t sender) {
    std::string text(p.remaining(), '\0');
    p.bytes(text.data(), text.size());
    text.resize(strnlen(text.c_str(), text.size()));
    std::string shown;
    if (id & kTextAloneBit) {
        // A line without a team name reads like a notice from the game, so it is accepted from the
        // host alone.
        if (sender != gOurCallback.hostPlayerId) {
            ++gRoomDrops.notHost;
            return;
        }
        shown = text;
    } else {
        char name[64] = {};
        // The low byte of the id is the sender's team, and the team names are consecutive settings
        // rows starting with the red team.
        gSettings.getText(kSettingRedTeamName + (id & 0xFF), name, sizeof name);
        shown = std::string(name) + ": " + text;
    }
    gSoundManager.playEffect(kChatSound);
    ShowMessage(shown.c_str(), 0, 0, 0, 1);
}

const char* teamPlayerName(int team) {
    const char* name = RMT_PlayerNameById(gOurCallback.teamPlayerIds[size_t(team)]);
    return name ? name : kTeamNames[team];
}

// Before a connection both ids can be kNoPlayer and would compare equal, so the first test keeps
// an unconnected machine from acting as the host.
bool isHostHere() {
    const RemotePlayState& rp = gOurCallback;
    return rp.myPlayerId != kNoPlayer && rp.hostPlayerId == rp.myPlayerId;
}

void onDrawRequest(int team) {
    // The host collects the votes. It opens and empties the ballot before putting the question, so
    // that it is ready when answers, its own included, come in.
    if (isHostHere()) {
        gOurCallback.drawVoteOpen = 1;
        gOurCallback.drawVotes.fill(0);
    }
    char text[128];
    std::snprintf(text, sizeof text, "%s has requested a draw, Do you accept?", teamPlayerName(team));
    const bool yes = AskYesNo(text, false);
    MessageWriter w = RMT_BeginMessage(yes ? kMsgDrawYes : kMsgDrawNo, gLocalTeam);
    w.u8(0);
    RMT_FinishMessage(w);
    RMT_SendMessage(int16_t(gOurCallback.hostPlayerId));
}

void onDrawAnswer(int team, bool yes) {
    RemotePlayState& rp = gOurCallback;
    if (!isHostHere() || !rp.drawVoteOpen) {
        ++gRoomDrops.notHost;
        return;
    }
    // One refusal ends the vote. Answers that arrive later find it closed and are dropped above.
    if (!yes) {
        rp.drawVoteOpen = 0;
        // Id -1 sets the bit for a line without a team name, which onChat accepts because this
        // code runs on the host.
        RMT_SendChat(-1, kToEveryone, "The request for a draw was not unanimous. The game will continue.");
        return;
    }
    char text[128];
    std::snprintf(text, sizeof text, "%s has accepted the draw.", teamPlayerName(team));
    RMT_SendChat(-1, kToEveryone, text);
    rp.drawVotes[size_t(team)] = 1;
    // Teams without a player are not waited for. With players in teams 0, 2 and 3 and votes from 0
    // and 2, the loop returns at team 3; once 3 accepts, it runs through and the game is drawn.
    for (int t = 0; t < kNetTeams; ++t)
        if (rp.teamPlayerIds[size_t(t)] != kNoPlayer && !rp.drawVotes[size_t(t)]) return;
    rp.drawVoteOpen = 0;
    RMT_SendChat(-1, kToEveryone, "The request for a draw was unanimous. The game will end as a stalemate.");
    sendEmpty(kMsgGameDrawn, 0, kToEveryone);
}

void onGameDrawn() {
    SetGameDrawn();
    if (gPlayMode != kPlayRealTime) CheckGameOver(0, 0, 0);
}

}  // namespace

uint16_t RoomGreen() { return PixelFromRgb(0, 255, 0); }
uint16_t RoomRed() { return PixelFromRgb(255, 0, 0); }
uint16_t RoomBeige() { return PixelFromRgb(240, 220, 190); }

// Draws ids at random until one is unused. The given ids are searched as well as the slots,
// because a reserved slot shows -1 and not the id already promised for it.
int16_t RMT_NewRoomId(const MultiSetupMenu& m) {
    for (;;) {
        const int16_t id = int16_t(LocalRandom() * (kLastRoomId - kFirstRoomId + 1) / kLocalRandomRange + kFirstRoomId);
        bool used = id == 0 || id == m.myId;
        for (int16_t s : m.slotPlayer) used = used || s == id;
        for (const auto& given : m.givenRoomIds) used = used || given.first == id;
        if (!used) return id;
    }
}

// The slot is sent as the message id. RMT_HandleRoomMessage does not take this type and returns
// false for it.
void RMT_SendSlotRelease(int slot) {
    MessageWriter w = RMT_BeginMessage(kMsgSlotRelease, slot);
    w.i16(0);
    RMT_FinishMessage(w);
    RMT_SendMessage(kToEveryone);
}

namespace {

// The name and the text share one field, so a long line loses its end: at most kRoomLineBytes - 1
// characters are sent.
void sendRoomLine(int32_t to, const std::string& line, uint16_t colour) {
    MessageWriter w = RMT_BeginMessage(kMsgRoomText, gSetupMenu ? gSetupMenu->myId : 0);
    w.i16(int16_t(colour));
    writeField(w, line, kRoomLineBytes);
    RMT_FinishMessage(w);
    RMT_SendMessage(int16_t(to));
}

}  // namespace

void RMT_SendLobbyText(const char* text) {
    if (!gSetupMenu || !text) return;
    sendRoomLine(kToEveryone, gSetupMenu->playerName + ": " + text, uint16_t(gSetupMenu->chatColour));
}

// A whisper is always green, while a line to the whole room has the colour the player chose.
void RMT_SendLobbyTextTo(int32_t destination, const char* text) {
    if (!gSetupMenu || !text) return;
    sendRoomLine(destination, gSetupMenu->playerName + ": " + text, RoomGreen());
}

void RMT_SendPlayerName() {
    if (!gSetupMenu) return;
    MessageWriter w = RMT_BeginMessage(kMsgPlayerName, gSetupMenu->myId);
    writeField(w, gSetupMenu->playerName, kRoomNameBytes);
    RMT_FinishMessage(w);
    RMT_SendMessage(kToEveryone);
}

// Sends the block as it stands. RMT_FillSettingsBlock has to run first for changed settings to be
// in it.
void RMT_SendHostOptions() {
    if (!gSetupMenu) return;
    MessageWriter w = RMT_BeginMessage(kMsgHostOptions, gSetupMenu->roomId);
    w.bytes(gSetupMenu->settings.data(), gSetupMenu->settings.size());
    RMT_FinishMessage(w);
    RMT_SendMessage(kToEveryone);
    RMT_UpdateSessionInfo();
}

void RMT_SendBanned(int32_t player) {
    if (player == kNoPlayer || player == gOurCallback.myPlayerId) return;
    MessageWriter w = RMT_BeginMessage(kMsgRoomContents, 0);
    w.i32(1);
    for (int i = 0; i < kRoomAnswerBytes - 4; ++i) w.u8(0);
    RMT_FinishMessage(w);
    RMT_SendMessage(int16_t(player));
}

// Writes the fields at the offsets onSettings reads, so a change in order or width has to be made
// in both.
void RMT_WriteSettings(MessageWriter& w) {
    auto s = [](int row) { return gSettings.getInt(row); };
    w.i32(gGameState);
    w.u8(uint32_t(s(kSettingWorld)));
    w.u8(uint32_t(s(kSettingGameFileNumber)));
    w.u8(uint32_t(s(kSettingGameFileType)));
    w.u8(uint32_t(s(kSettingPlayMode)));
    w.u8(uint32_t(s(kSettingAllVisible)));
    w.u8(uint32_t(s(kSettingQuickBuild)));
    w.u8(uint32_t(s(kSettingGameSpeed)));
    w.u8(uint32_t(s(kSettingLogFileDebug)));
    w.u8(uint32_t(s(kSettingDisableFire)));
    // An unused byte at 13, which puts the timer at 14, where the reader expects it.
    w.u8(0);
    for (int row : {kSettingTimer, kSettingEndturn, kSettingPauseMaxTime, kSettingStartGold, kSettingAutoSave})
        w.i16(s(row));
    w.u8(uint32_t(gVictoryType));
    for (int row : {kSettingFlagType, kSettingFlagStart, kSettingFlagCount, kSettingFlagTime}) w.u8(uint32_t(s(row)));
    w.i16(gTurnLimit);
    for (int row = kFirstLevelRow; row <= kLastLevelRow; ++row) w.i16(s(row));
    w.i16(s(kSettingAlienSeperation));
    w.i16(s(kSettingAlienUnitValue));
}

// Goes to the other machines and not back to this one, which already has these values. Without a
// started network or a player id nothing is sent.
void RMT_SendSettings() {
    if (!gOurCallback.networkStarted || gOurCallback.myPlayerId == kNoPlayer) return;
    MessageWriter w = RMT_BeginMessage(kMsgSettings, 0);
    RMT_WriteSettings(w);
    RMT_FinishMessage(w);
    RMT_SendMessage(kToOthers);
}

// Fills the room's own block, whose layout is not that of RMT_WriteSettings. Bytes no line here
// sets keep their former values.
void RMT_FillSettingsBlock(MultiSetupMenu& m) {
    uint8_t* b = m.settings.data();
    const int32_t host = m.roomId;
    // Stored lowest byte first, as onHostOptions puts it together again to check the sender's
    // block.
    for (int i = 0; i < 4; ++i) b[SetupBlock::kHostRoomId + i] = uint8_t(uint32_t(host) >> (8 * i));
    auto put8 = [b](int at, int row) { b[at] = uint8_t(gSettings.getInt(row)); };
    auto put16 = [b](int at, int row) {
        const int32_t v = gSettings.getInt(row);
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    };
    put8(SetupBlock::kWorld, kSettingWorld);
    put8(SetupBlock::kPlayMode, kSettingPlayMode);
    put8(SetupBlock::kLineOfSight, kSettingLineOfSight);
    put16(SetupBlock::kTimer, kSettingTimer);
    put16(SetupBlock::kEndTurn, kSettingEndturn);
    put16(SetupBlock::kPauseTime, kSettingPauseMaxTime);
    put8(SetupBlock::kOpponent, kSettingOpponent);
    put16(SetupBlock::kStartGold, kSettingStartGold);
    put8(SetupBlock::kRaw, kSettingRawResource);
    put8(SetupBlock::kGold, kSettingGoldResource);
    put8(SetupBlock::kAlienLife, kSettingAlienLife);
    put8(SetupBlock::kVictoryType, kSettingVictoryType);
    put8(SetupBlock::kFlagType, kSettingFlagType);
    put8(SetupBlock::kFlagStart, kSettingFlagStart);
    put8(SetupBlock::kFlagCount, kSettingFlagCount);
    put8(SetupBlock::kFlagTime, kSettingFlagTime);
}

void RMT_SendChat(int id, int to, const char* text) {
    if (!text || !*text || !gRemotePlay) return;
    std::string t(text);
    if (t.size() > size_t(kChatTextChars)) t.resize(size_t(kChatTextChars));
    MessageWriter w = RMT_BeginMessage(kMsgChat, id);
    // The ending zero is sent as well, one byte beyond the text.
    w.bytes(t.c_str(), t.size() + 1);
    RMT_FinishMessage(w);
    // A number from 0 to 5 means a team and is moved to the team destinations. Anything else, such
    // as a player id, is passed on unchanged.
    const int16_t destination = to == kToEveryone ? kToEveryone : to >= 0 && to < kNetTeams ? int16_t(kToTeamBase + to) : int16_t(to);
    RMT_SendMessage(destination);
}

bool RMT_StartGame() {
    MultiSetupMenu* m = gSetupMenu;
    if (!m || !m->isHost) return false;
    RMT_MarkSessionStarted();
    const int16_t random = int16_t(LocalRandom());
    gRemoteTeamCount = RMT_SetUpTeams();
    // From here on playerCount counts start answers instead of seated players. The counter, the
    // answer marks and state 3 must be set before the message goes out, or early answers would be
    // dropped or lost in the reset.
    m->playerCount = 0;
    m->startAnswered.fill(0);
    gLobbyState = 3;
    MessageWriter w = RMT_BeginMessage(kMsgGameStart, m->roomId);
    w.i16(m->mySlot);
    w.i16(random);
    for (int i = 4; i < kStartBytes; ++i) w.u8(0);
    RMT_FinishMessage(w);
    RMT_SendMessage(kToEveryone);
    const uint32_t began = GetTicks();
    while (m->playerCount < gRemoteTeamCount) {
        // Receives the messages that let onStartAnswer raise the count; without this call the loop
        // would end only by timeout or Esc.
        RemoteStateMachine();
        RMT_SendPendingLeaves();
        // The team count is read anew on each pass and can fall while waiting. The start is given
        // up when no team is left or 30 seconds have passed.
        if (gRemoteTeamCount <= 0 || TicksSince(began) > kStartWaitMs) return false;
        if (inputPoll() == kKeyEsc) return false;
        sysSleep(1);
    }
    MessageWriter c = RMT_BeginMessage(kMsgStartNow, m->roomId);
    for (int i = 0; i < kStartConfirmBytes; ++i) c.u8(0);
    RMT_FinishMessage(c);
    RMT_SendMessage(kToOthers);
    // The confirmation went to the others alone, so the host sets its own mark.
    m->startNow = 1;
    return true;
}

void RMT_RequestDraw() {
    if (!gRemotePlay) return;
    RemotePlayState& rp = gOurCallback;
    // The request below is not sent to this machine, so a host who asks for the draw opens the
    // vote himself, as onDrawRequest does on a host who is asked.
    if (isHostHere()) {
        rp.drawVoteOpen = 1;
        rp.drawVotes.fill(0);
    }
    MessageWriter w = RMT_BeginMessage(kMsgDrawRequest, gLocalTeam);
    w.u8(0);
    RMT_FinishMessage(w);
    RMT_SendMessage(kToOthers);
    // The asker's own vote.
    MessageWriter y = RMT_BeginMessage(kMsgDrawYes, gLocalTeam);
    y.u8(0);
    RMT_FinishMessage(y);
    RMT_SendMessage(int16_t(rp.hostPlayerId));
}

// True means the message belongs here, even when it was dropped; false leaves it to the caller.
// The in-game types come first because they need no open menu.
bool RMT_HandleRoomMessage(int type, uint16_t id, MessageReader& p, int32_t sender) {
    switch (type) {
        case kMsgSettings: onSettings(p); return true;
        case kMsgChat: onChat(id, p, sender); return true;
        case kMsgDrawRequest: onDrawRequest(int16_t(id)); return true;
        case kMsgDrawYes: onDrawAnswer(int16_t(id), true); return true;
        case kMsgDrawNo: onDrawAnswer(int16_t(id), false); return true;
        case kMsgGameDrawn: onGameDrawn(); return true;
        default: break;
    }
    const bool roomType = type == kMsgStartAnswer || type == kMsgHostQuery || (type >= kMsgSlotRequest && type <= kMsgHostOptions && type != kMsgSlotRelease) ||
                          type == kMsgSlotTaken || type == kMsgJoinRoom || type == kMsgRoomContents || type == kMsgRoomFull;
    if (!roomType) return false;
    // The start answers and the start confirmation arrive while the game is starting.
    MultiSetupMenu* m = gSetupMenu;
    // The start begins by leaving state 1, so these two types need an exception, or the host would
    // never count an answer and joiners would never see the confirmation.
    const bool starting = gLobbyState == 3 && (type == kMsgStartAnswer || type == kMsgStartNow);
    if (!m || (gLobbyState != 1 && !starting)) {
        ++gRoomDrops.closed;
        return true;
    }
    switch (type) {
        case kMsgJoinRoom: onJoinRoom(*m, sender); break;
        case kMsgRoomContents: onRoomContents(*m, p); break;
        case kMsgSlotRequest: onSlotRequest(*m, int16_t(id), p, sender); break;
        case kMsgSlotGrant: onSlotGrant(*m, int16_t(id), p); break;
        case kMsgSlotFilled: onSlotFilled(*m, p, sender); break;
        case kMsgSlotTaken: onSlotTaken(*m); break;
        case kMsgPlayerName: onPlayerName(*m, int16_t(id), p, sender); break;
        case kMsgHostOptions: onHostOptions(*m, int16_t(id), p); break;
        case kMsgRoomText: {
            const int16_t colour = p.i16();
            const std::string text = fieldText(p, kRoomLineBytes);
            m->addChatLine(text, colour);
            m->needsRefresh = 1;
            break;
        }
        case kMsgRoomFull:
            m->addChatLine("Sorry, the game is full.", int16_t(RoomGreen()));
            m->needsRefresh = 1;
            break;
        case kMsgHostQuery:
            if (m->isHost) {
                MessageWriter w = RMT_BeginMessage(kMsgHostVersion, 0);
                // The version and the host's name go out as one text with nothing between them.
                const std::string text = std::string(kVersionText) + m->playerName;
                w.bytes(text.c_str(), text.size() + 1);
                RMT_FinishMessage(w);
                RMT_SendMessage(kToEveryone);
            }
            break;
        case kMsgGameStart: onGameStart(*m); break;
        case kMsgStartAnswer: onStartAnswer(*m, p, sender); break;
        case kMsgStartNow:
            // The host gives this confirmation and never acts on one it receives.
            if (m->isHost) ++gRoomDrops.notHost;
            else m->startNow = 1;
            break;
        default: break;
    }
    return true;
}
