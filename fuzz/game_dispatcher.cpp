// Fuzz target: the receiver of game messages fed arbitrary items over a small world: a 16 x
// 16 map with units of red (this machine), green (tanks, a factory, a Bulldozer) and the
// alien team, three players (red,
// green and blue; this machine hosts), a running game. An input that begins with 0xFE or
// 0xFF meets the set-up room instead, before the game: its menu open with red, green and
// blue seated, this machine the room's host (0xFE) or a joiner holding slot 1 under green's
// player as host (0xFF). The input (after that byte) is a list of records: a
// byte that picks the sender (byte % 5: the three players, a player who plays no team, or
// nobody) and the kind (byte / 5 % 6), a length byte and that many item bytes, capped at
// what a receiver takes. Every record goes through the pass's step for one item; after
// each the departed teams are dropped as the pass does. A question a message puts (a draw
// vote) is answered no. Nothing may read past an item, crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/settings.h"
#include "fuzz/scratch_folder.h"
#include "multiplayer/gamemessage.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "platform/sysmsgbox.h"
#include "platform/systime.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/teamlayers.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unittype.h"

namespace {

constexpr int16_t kSide = 16;
constexpr int32_t kTank = 38;
constexpr int32_t kLightUnitsPlant = 15;
constexpr int32_t kBulldozer = 46;
constexpr int32_t kPlayers[5] = {1, 2, 3, 9, kNoPlayer};

void quietBox(const char*, const char*) {}

void setUpWorld() {
    ResetTeams();
    gTeams[0].kind = kTeamLocalHuman;
    gTeams[1].kind = kTeamRemoteHuman;
    gTeams[2].kind = kTeamRemoteHuman;
    gUnitsBySquare.init(UnitSquareIndex::kDefaultBucketCount);
    gUnitsById.init(UnitSquareIndex::kDefaultBucketCount);
    SetMapSize(kSide, kSide);
    gCornerHeights.clear();
    for (TeamCoverageLayers& layers : gTeamLayers) layers.reset();
    CreateUnit(kTank, 0, 2, 2, 0, 0, false);
    CreateUnit(kTank, 1, 5, 5, 0, 0, false);
    CreateUnit(kTank, 1, 6, 5, 0, 0, false);
    // Units the build, clearing, hatch and hit messages aim at: a green factory and
    // Bulldozer, and an alien unit (the host decides its hits).
    CreateUnit(kLightUnitsPlant, 1, 9, 9, 0, 0, false);
    CreateUnit(kBulldozer, 1, 11, 3, 0, 0, false);
    CreateUnit(kTank, kAlienTeam, 13, 12, 0, 0, false);
    // Real time: the last remote player leaving ends the game without the game-over screen,
    // which would wait for a key.
    gPlayMode = kPlayRealTime;
    gGameState = kGameStateTurnInPlay;
    gLocalTeam = 0;
    gRemotePlay = 1;
    RMT_ResetSession();
    gLobbyState = 3;
    RemotePlayState& rp = gOurCallback;
    rp.myPlayerId = 1;
    rp.hostPlayerId = 1;
    rp.teamPlayerIds = {1, 2, 3, kNoPlayer, kNoPlayer, kNoPlayer};
}

/** The set-up room's menu, open while an input of the room runs. */
MultiSetupMenu gRoom;

/** Seats red, green and blue in the room; this machine its host or the joiner in slot 1. */
void openRoom(bool host) {
    gRoom = MultiSetupMenu();
    gRoom.isHost = host ? 1 : 0;
    gRoom.roomId = 100;
    gRoom.myId = host ? 100 : 200;
    gRoom.mySlot = host ? 0 : 1;
    const char* names[3] = {"Ann", "Bob", "Cid"};
    for (int s = 0; s < 3; ++s) {
        gRoom.slotPlayer[size_t(s)] = int16_t(100 * (s + 1));
        gRoom.slotReady[size_t(s)] = 1;
        gRoom.slotNames[size_t(s)] = names[s];
    }
    gRoom.playerCount = 3;
    gGameState = kGameStateLeaving;  // the menus' state: no game yet
    gOurCallback.hostPlayerId = host ? 1 : 2;
    RMT_SetSetupMenu(&gRoom);
    gLobbyState = 1;
}

void clearWorld() {
    RMT_SetSetupMenu(nullptr);
    for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gEffectUnits, &gBuildingUnits, &gAirEffectUnits})
        ClearUnitList(*list);
    gUnitsBySquare.clear();
    gUnitsById.clear();
    gSelectedUnit.release();
    RMT_ResetSession();
    gRemotePlay = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // An autosave a message asks for lands here, never in the source or build tree.
    if (!EnterFuzzScratchFolder("qel2_fuzz_dispatcher")) return 1;
    for (int t = 0; t < kUnitTypeCount; ++t) gUnitTypes[t] = gUnitTypeTemplates[t];
    InitCatalogueFlagWords();
    sysSetMessageBoxHook(quietBox);
    if (!sysClockIsVirtual()) sysClockSetVirtual(true, 1000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) ready = LLVMFuzzerInitialize(nullptr, nullptr) == 0;
    setUpWorld();
    size_t at = 0;
    if (size > 0 && data[0] >= 0xFE) {
        openRoom(data[0] == 0xFE);
        at = 1;
    }
    while (at + 1 < size) {
        const uint8_t op = data[at++];
        size_t length = data[at++];
        if (length > size - at) length = size - at;
        if (length > size_t(kGameMessageMax)) length = size_t(kGameMessageMax);
        std::memcpy(gInMessage, data + at, length);
        gInMessage[length] = 0;
        gInLength = int32_t(length);
        at += length;
        if (length == 0) continue;  // the library never hands over an empty item
        RMT_DispatchItem(op / 5 % 6, kPlayers[op % 5]);
        for (int t = kNetTeams - 1; t >= 0; --t)
            if (gDropPending[size_t(t)]) {
                gDropPending[size_t(t)] = 0;
                RMT_DropPlayer(t, kDropNotResponding);
            }
    }
    clearWorld();
    return 0;
}
