// The team data of a running network game, the start-location wait and the seating of the
// teams at the start. The dispatcher has checked each message's size and that its sender
// plays the team it names; the receivers check the content (types, squares, counts, texts)
// and refuse a message whole when any of it is out of range.
#include "multiplayer/teamdata.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "VRK/keycodes.h"
#include "core/settings.h"
#include "multiplayer/gamemessage.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "multiplayer/sessionlinks.h"
#include "multiplayer/turnsync.h"
#include "platform/systime.h"
#include "ui/cursors.h"
#include "ui/messagebox.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unittype.h"
#include "world/worldrandom.h"

// Moves team state between the machines of a network game. Senders write a message field by field;
// the receivers read the same fields in the same order into locals or a fresh object, and change
// the world after the checks. Start locations make an extra stop: RMT_OnStartLocation parks a
// choice in gReceivedStarts, and takeReceivedStart copies it to gStartLocations once its square
// lies on the loaded map. RMT_WaitForStartLocations polls until the cargo list of each remote
// human team is filled, so an empty list doubles as "not chosen yet". The wait relies on the team
// kinds that RMT_SetUpTeams assigns.
TeamDataDrops gTeamDataDrops;

namespace {

// Size on the wire, with the NUL counted: a team name has at most 29 characters.
constexpr int kTeamNameField = 30;
// Two 16-bit values fill bytes 0 to 3 and 40 filler bytes follow, so the name starts at 44.
constexpr size_t kTeamInfoNameAt = 44;
constexpr size_t kTeamInfoResearchAt = 74;
constexpr int kWaitCursor = 1;
constexpr uint32_t kWaitPassMs = 10;
/** Room ids 1 to 6 are no player's: a seated slot's id lies above. */
constexpr int kLastNonRoomId = 6;
// These two values go into the team's player setting, where 0 stands for an empty seat;
// gTeams[].kind holds the matching kind and has to be set along with them.
constexpr int kPlayerHere = 1;
constexpr int kPlayerRemote = 3;
constexpr const char* kSavePrefix = "save";
constexpr const char* kSaveSuffix = ".mlt";
// Bounds the number before it is computed: three digits give at most 999, so the sum in
// SaveRequestSlot cannot overflow.
constexpr int kSlotDigits = 3;
/** The message kind of "Game saved.", as the saver's own. */
constexpr int kSavedKind = 1;

bool validTeam(int team) { return team >= 0 && team < kNetTeams; }

void sendToOthers(const MessageWriter& w) {
    RMT_FinishMessage(w);
    RMT_SendMessage(kToOthers);
}

/** The NUL-terminated text of a fixed field, or false when the field has no NUL. */
bool fieldText(const uint8_t* field, size_t size, std::string& out) {
    // The search stops at the field's end, so a field without a NUL is refused without a read
    // beyond it, and out keeps its old text.
    const void* end = std::memchr(field, 0, size);
    if (!end) return false;
    out.assign(reinterpret_cast<const char*>(field), size_t(static_cast<const uint8_t*>(end) - field));
    return true;
}

// Emptying the list also puts a remote human team back among those that someoneStillChoosing waits
// for. The list may have no storage yet, hence the test of data().
void emptyCargo(int team) {
    StartLocation& start = gStartLocations[team];
    if (start.cargo.data()) start.cargo.data()->clear();
}

bool remoteHuman(int team) { return gTeams[team].kind == kTeamRemoteHuman; }

/** A start location as another player sent it, kept until this machine's map is there. */
struct ReceivedStart {
    int16_t x = 0, y = 0, gold = 0, setupValue = 0;
    int32_t status = kStartAccepted;
    std::vector<int32_t> cargo;
};
// An empty optional means that nothing is pending for the team. A newer choice replaces the parked
// one.
std::array<std::optional<ReceivedStart>, kNetTeams> gReceivedStarts;

/** The team's received start location becomes its start record (refused when its square
 *  is off the map that is now loaded). */
void takeReceivedStart(int team) {
    std::optional<ReceivedStart>& got = gReceivedStarts[size_t(team)];
    if (!got) return;
    // An off-map square discards the parked choice for good, while the start record keeps what it
    // held. RMT_OnStartLocation therefore tests the square itself before it calls this.
    if (!IsOnMap(got->x, got->y)) {
        ++gTeamDataDrops.value;
        got.reset();
        return;
    }
    StartLocation& start = gStartLocations[team];
    // Without this the new cargo would be added behind that of an earlier choice.
    emptyCargo(team);
    for (const int32_t& type : got->cargo) start.cargo.append(&type);
    start.x = got->x;
    start.y = got->y;
    start.setupValue = got->setupValue;
    start.gold = got->gold;
    start.status = got->status;
    // Taken once: otherwise the next pass of the wait would copy the same choice again, even after
    // its cargo had been emptied for lying too close.
    got.reset();
}

void takeReceivedStarts() {
    for (int t = 0; t < kNetTeams; ++t) takeReceivedStart(t);
}

/** A remote human team that has not chosen its start location yet. */
bool someoneStillChoosing() {
    // The cargo count is the test, not the status or the square. A team whose list was emptied by
    // a withdrawal or by the distance rule counts as undecided again.
    for (int t = 0; t < kNetTeams; ++t)
        if (remoteHuman(t) && gStartLocations[t].cargo.count() == 0) return true;
    return false;
}

}  // namespace

void RMT_SendTeamInfo(int team) {
    if (!validTeam(team)) return;
    const TeamRecord& record = gTeams[team];
    MessageWriter w = RMT_BeginMessage(kMsgTeamInfo, team);
    // A team without a catalogue sends 0 here, so that the later fields keep their offsets.
    w.i16(record.catalogue ? record.catalogue->gold : 0);
    w.i16(gStartLocations[team].gold);
    // 44 - 4 = 40 zero bytes, which RMT_OnTeamInfo skips.
    uint8_t unused[kTeamInfoNameAt - 4] = {};
    w.bytes(unused, sizeof unused);
    char name[kTeamNameField] = {};
    gSettings.getText(kSettingRedTeamName + team, name, kTeamNameField);
    // The receiver refuses the whole message when the field has no NUL, so the last byte is forced
    // to one whatever getText wrote.
    name[kTeamNameField - 1] = 0;
    w.bytes(name, sizeof name);
    // Fields go out one by one rather than as a copy of the struct, so padding does not reach the
    // wire. The reading loop in RMT_OnTeamInfo has to keep this order.
    for (const ResearchRecord& topic : record.research) {
        w.i16(topic.level);
        w.bytes(topic.amounts, sizeof topic.amounts);
        w.i16(topic.buildings);
        w.u8(topic.notice);
    }
    sendToOthers(w);
}

// Indexes gTeams with team unchecked: the range check is the dispatcher's. Gold, credit, name and
// research wait in locals until the last read has succeeded, so a short message leaves the team as
// it was.
void RMT_OnTeamInfo(int team, MessageReader& p) {
    const int16_t gold = p.i16();
    const int16_t credit = p.i16();
    p.skip(kTeamInfoNameAt - 4);
    uint8_t field[kTeamNameField];
    p.bytes(field, sizeof field);
    std::string name;
    if (p.failed() || !fieldText(field, sizeof field, name)) {
        ++gTeamDataDrops.text;
        return;
    }
    // A local copy, because a payload that ends in the middle of the topics must not leave half of
    // them replaced.
    ResearchRecord research[kResearchTopicCount];
    for (ResearchRecord& topic : research) {
        topic.level = p.i16();
        p.bytes(topic.amounts, sizeof topic.amounts);
        topic.buildings = p.i16();
        topic.notice = p.u8();
    }
    if (p.failed()) return;
    TeamRecord& record = gTeams[team];
    // Without a catalogue there is nowhere to put the gold, but the other fields are still taken.
    if (record.catalogue) record.catalogue->gold = gold;
    gStartLocations[team].gold = credit;
    std::copy(std::begin(research), std::end(research), std::begin(record.research));
    gSettings.setText(kSettingRedTeamName + team, name.c_str());
}

void RMT_SendUnitTypeValues(int team, int unitType) {
    if (!validTeam(team) || !IsValidUnitType(unitType)) return;
    // The validity test above comes first because the type serves as the lookup key. A team
    // without a catalogue, or without values for the type, sends nothing.
    const UnitValues* v = gTeams[team].catalogue ? gTeams[team].catalogue->currentValues(unitType) : nullptr;
    if (!v) return;
    MessageWriter w = RMT_BeginMessage(kMsgUnitTypeValues, team);
    w.i32(unitType);
    // The type takes 4 bytes and the 17 values 2 bytes each, 4 + 34 = 38, which is
    // kUnitTypeValuesPayload. The constant 0 in fourth place holds a position that the receiver
    // reads and drops; removing it on one side would shift the thirteen values behind it.
    for (int32_t field : {int32_t(v->turns), int32_t(v->build_cost_per_turn), int32_t(v->hits), 0,
                          int32_t(v->armor), int32_t(v->attack), int32_t(v->speed), int32_t(v->range),
                          int32_t(v->rounds), int32_t(v->move_and_fire), int32_t(v->scan), int32_t(v->storage),
                          int32_t(v->training), int32_t(v->attack_radius), int32_t(v->agent_adjust),
                          int32_t(v->power), int32_t(v->experience_multiplier)})
        w.i16(field);
    sendToOthers(w);
}

void RMT_OnUnitTypeValues(int team, MessageReader& p) {
    const int32_t type = p.i32();
    UnitCatalogue* catalogue = gTeams[team].catalogue;
    const UnitValues* current = catalogue && IsValidUnitType(type) ? catalogue->currentValues(type) : nullptr;
    if (!current) {
        ++gTeamDataDrops.value;
        return;
    }
    // A new object: the team's units built before keep the values they were built with.
    auto* v = new UnitValues(*current);
    // The reads follow the sender's list one for one. Members that the message does not carry keep
    // the values copied from the current object.
    v->turns = p.i16();
    v->build_cost_per_turn = p.i16();
    v->hits = p.i16();
    // Steps over the constant 0 between hits and armor.
    p.i16();
    v->armor = p.i16();
    v->attack = p.i16();
    v->speed = p.i16();
    v->range = p.i16();
    v->rounds = p.i16();
    v->move_and_fire = uint8_t(p.i16());
    v->scan = p.i16();
    v->storage = p.i16();
    v->training = p.i16();
    v->attack_radius = p.i16();
    v->agent_adjust = p.i16();
    v->power = p.i16();
    v->experience_multiplier = p.i16();
    // The copy has not been handed to the catalogue yet, so it must be freed here; the current
    // values stay in force.
    if (p.failed()) {
        delete v;
        return;
    }
    catalogue->setCurrentValues(type, v);
}

void RMT_SendStartLocation(int team) {
    if (!validTeam(team)) return;
    const StartLocation& start = gStartLocations[team];
    // The header takes 16 bytes and each cargo entry 4, so three units make a payload of 16 + 3 *
    // 4 = 28 bytes.
    const int count = start.cargo.count();
    MessageWriter w = RMT_BeginMessage(kMsgStartLocation, team);
    // The first value repeats the square's x; the second is the set-up value.
    w.i16(start.x);
    w.i16(start.setupValue);
    w.i16(count);
    w.i16(start.gold);
    // The receiver takes x from the low 16 bits and y from the high 16. Square (5, 7) is 7 * 65536
    // + 5 = 458757.
    w.i32(PackSquare(start.x, start.y));
    w.i32(start.status);
    for (int i = 0; i < count; ++i) w.i32(start.cargo.at<int32_t>(i));
    // A cargo list too long for one message is not sent in part.
    if (w.overflowed()) return;
    sendToOthers(w);
}

void RMT_OnStartLocation(int team, MessageReader& p) {
    if (!validTeam(team)) return;
    // Dropped, because the packed square further on carries x as well.
    p.i16();
    ReceivedStart got;
    got.setupValue = p.i16();
    const int16_t count = p.i16();
    got.gold = p.i16();
    const int32_t square = p.i32();
    got.status = p.i32();
    got.x = int16_t(square & 0xFFFF);
    // The shift is done unsigned so that a set top bit is not smeared downwards. A half above
    // 32767 turns negative as int16_t and is refused below.
    got.y = int16_t(uint32_t(square) >> 16);
    // The count must account for the rest of the message exactly: 3 entries need 12 remaining
    // bytes, neither more nor fewer. A negative count is ruled out before the multiplication,
    // where the unsigned conversion would make it huge.
    if (p.failed() || count < 0 || size_t(count) * kStartCargoEntryBytes != p.remaining() || got.x < 0 ||
        got.y < 0 || got.status < kStartAccepted || got.status > kStartCancelled) {
        ++gTeamDataDrops.value;
        return;
    }
    got.cargo.resize(static_cast<size_t>(count));
    for (int32_t& type : got.cargo) {
        type = p.i32();
        if (!IsValidUnitType(type)) {
            ++gTeamDataDrops.value;
            // The message is refused as a whole, and a choice parked earlier for this team
            // remains, since got is still a local.
            return;
        }
    }
    // A player quicker than this machine may choose before this machine has loaded the
    // world whose squares the choice names: the choice waits until the map is there.
    gReceivedStarts[size_t(team)] = std::move(got);
    // Off-map is not an error at this point, as it may just mean that the map is not loaded. The
    // choice stays parked and RMT_WaitForStartLocations tries it again.
    if (IsOnMap(gReceivedStarts[size_t(team)]->x, gReceivedStarts[size_t(team)]->y)) takeReceivedStart(team);
}

void RMT_OnStartWithdrawn(int team) {
    if (!validTeam(team)) return;
    // Both places are cleared: a choice still parked would otherwise fill the cargo list again on
    // the next pass of the wait.
    gReceivedStarts[size_t(team)].reset();
    emptyCargo(team);
}

void RMT_ForgetReceivedStarts() {
    for (auto& start : gReceivedStarts) start.reset();
}

int RMT_WaitForStartLocations() {
    // Reads what has already arrived before the first test, so that no popup appears when the
    // other players have chosen.
    RemoteStateMachine();
    takeReceivedStarts();
    if (someoneStillChoosing() && gRemotePlay) {
        ShowMessage("Waiting for remote player\nto select starting location...", 0, 0, 0, 0);
        SetCursorShape(kWaitCursor);
        // The loop also ends when remote play stops, since no further choice could arrive then.
        while (someoneStillChoosing() && gRemotePlay) {
            RMT_ServiceNetwork();
            RemoteStateMachine();
            takeReceivedStarts();
            GameTick(0);
            const int32_t key = RMT_ReadSyncInput();
            if (key == kKeyEsc || key == kKeyAltX || key == kKeyF10) {
                HideMessagePopup();
                // Takes back the local choice on the other machines, whose RMT_OnStartWithdrawn
                // empties this team's cargo so that they wait for it again.
                MessageWriter w = RMT_BeginMessage(kMsgCargoCleared, gLocalTeam);
                w.u8(0);
                sendToOthers(w);
                // Esc cancels the set-up, whereas Alt-X and F10 leave the game; the return value
                // is the same and gGameState tells them apart.
                gGameState = key == kKeyEsc ? kGameStateSetupCancelled : kGameStateLeaving;
                return kStartCancelled;
            }
            sysSleep(kWaitPassMs);
        }
        HideMessagePopup();
    }
    // The state may have changed while messages were handled or during GameTick, without a key
    // being read here.
    if (gGameState == kGameStateLeaving) return kStartCancelled;
    // Compares the local start with the remote ones, highest team first, and returns the first
    // code that is not accepted. Only that remote team's cargo is emptied, so the next call waits
    // for its new choice.
    for (int t = kNetTeams - 1; t >= 0; --t) {
        if (!remoteHuman(t)) continue;
        const int code = CheckStartLocationDistance(gLocalTeam, t);
        if (code != kStartAccepted) {
            emptyCargo(t);
            return code;
        }
    }
    // Every ordered pair of remote teams is tried, so (1, 2) is also tested as (2, 1) and the rule
    // need not be symmetric. Both lists are emptied on a conflict.
    for (int a = 0; a < kNetTeams; ++a) {
        for (int b = 0; b < kNetTeams; ++b) {
            if (a == b || !remoteHuman(a) || !remoteHuman(b)) continue;
            if (CheckStartLocationDistance(a, b) != kStartAccepted) {
                emptyCargo(a);
                emptyCargo(b);
                return kStartWaitingForOthers;
            }
        }
    }
    // From here every machine draws the same numbers of the shared stream.
    SeedWorldRandom(uint32_t(gGameNumber));
    return kStartAccepted;
}

void RMT_SendGameNumber(int32_t number) {
    MessageWriter w = RMT_BeginMessage(kMsgGameNumber, 0);
    w.i32(number);
    sendToOthers(w);
}

// RMT_WaitForStartLocations seeds the shared random stream with this number, so it has to be in
// place before that wait returns. A short message keeps the old number.
void RMT_OnGameNumber(MessageReader& p) {
    const int32_t number = p.i32();
    if (!p.failed()) gGameNumber = number;
}

int SaveRequestSlot(const char* fileName) {
    if (!fileName) return -1;
    const size_t prefix = std::strlen(kSavePrefix), suffix = std::strlen(kSaveSuffix);
    const size_t n = std::strlen(fileName);
    // Prefix and suffix take 4 characters each, so lengths from 9 to 11 pass. The lower bound also
    // guarantees that fileName[prefix] is a digit's place and not the dot.
    if (n <= prefix + suffix || n > prefix + suffix + kSlotDigits) return -1;
    if (std::strncmp(fileName, kSavePrefix, prefix) != 0 || std::strcmp(fileName + n - suffix, kSaveSuffix) != 0)
        return -1;
    int slot = 0;
    for (size_t i = prefix; i < n - suffix; ++i) {
        if (fileName[i] < '0' || fileName[i] > '9') return -1;
        // For "save12.mlt" the loop covers indexes 4 and 5: 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12.
        slot = slot * 10 + (fileName[i] - '0');
    }
    // The slot's own spelling only ("save3.mlt", never "save03.mlt").
    if (fileName[prefix] == '0' || !IsSaveSlot(slot)) return -1;
    return slot;
}

void RMT_SendSaveRequest(const char* fileName, const char* description) {
    // This also turns away a null file name, before strncpy would read it.
    if (SaveRequestSlot(fileName) < 0) {
        ++gTeamDataDrops.text;
        return;
    }
    MessageWriter w = RMT_BeginMessage(kMsgSaveRequest, 0);
    // The zero fill together with copies of at most 29 characters leaves a NUL in both fields. A
    // longer description is cut, and a null one arrives as an empty text.
    uint8_t fields[kSaveRequestPayload] = {};
    std::strncpy(reinterpret_cast<char*>(fields), fileName, kSaveRequestField - 1);
    if (description) std::strncpy(reinterpret_cast<char*>(fields + kSaveRequestField), description, kSaveRequestField - 1);
    w.bytes(fields, sizeof fields);
    sendToOthers(w);
}

void RMT_OnSaveRequest(const uint8_t* payload, int length) {
    std::string name, description;
    // The length is tested first, since both field searches read fixed offsets up to byte 60.
    if (length != kSaveRequestPayload || !fieldText(payload, kSaveRequestField, name) ||
        !fieldText(payload + kSaveRequestField, kSaveRequestField, description)) {
        ++gTeamDataDrops.text;
        return;
    }
    // Only a slot's number is taken from the wire; the session forms the file name.
    const int slot = SaveRequestSlot(name.c_str());
    if (slot < 0) {
        ++gTeamDataDrops.text;
        return;
    }
    if (gGameEnded) return;
    // The popup depends on the save having succeeded; a failure shows nothing here.
    if (SaveGameToSlot(slot, description.c_str())) ShowMessage("Game saved.", kSavedKind, 0, 0, 0);
}

void RMT_AnnounceLoadedGame() {}

int RMT_SetUpTeams() {
    MultiSetupMenu* menu = gSetupMenu;
    // Without a menu or a seat of one's own the settings and teams stay untouched.
    if (!menu || menu->mySlot >= kNetTeams) return 0;
    const int local = menu->mySlot;
    gLocalTeam = uint8_t(local);
    gSettings.setInt(kSettingRedTeamPlayer + local, kPlayerHere);
    gTeams[local].kind = kTeamLocalHuman;
    RemotePlayState& rp = gOurCallback;
    // A name typed in the menu wins over the one that remote play already holds.
    const std::string own = menu->playerName.empty() ? rp.playerName : menu->playerName;
    RMT_SetPlayerName(own.c_str());
    const int32_t clan = gSettings.getInt(kSettingPlayerClan);
    gSettings.setInt(kSettingRedTeamClan + local, clan);
    gTeams[local].clan = uint8_t(clan);
    int remote = 0;
    for (int slot = kNetTeams - 1; slot >= 0; --slot) {
        const int16_t roomId = menu->slotPlayer[size_t(slot)];
        // A seated slot gets its name copied, the local one included. The own slot, or one that
        // carries this player's own id, is then passed over, so this machine does not count itself
        // as a remote player.
        if (roomId > kLastNonRoomId) {
            gSettings.setText(kSettingRedTeamName + slot, menu->slotNames[size_t(slot)].c_str());
            if (slot == local || roomId == menu->myId) continue;
            gSettings.setInt(kSettingRedTeamPlayer + slot, kPlayerRemote);
            gTeams[slot].kind = kTeamRemoteHuman;
            ++remote;
        } else if (slot != local) {
            // Clears what an earlier game may have left, so that no wait looks for an answer from
            // an empty seat.
            gSettings.setInt(kSettingRedTeamPlayer + slot, 0);
            gTeams[slot].kind = kTeamNone;
        }
    }
    // The host plays the aliens.
    if (!gIsHost) gTeams[kAlienTeam].kind = kTeamRemoteHuman;
    return remote;
}
