// Fuzz target: the receiver of game messages fed arbitrary items over a small world: a 16 x
// 16 map with units of red (this machine), green (tanks, a factory, a Bulldozer) and the
// alien team, three players (red,
// green and blue; this machine hosts), a running game. The input is a list of records: a
// byte that picks the sender (byte % 5: the three players, a player who plays no team, or
// nobody) and the kind (byte / 5 % 6), a length byte and that many item bytes, capped at
// what a receiver takes. Every record goes through the pass's step for one item; after
// each the departed teams are dropped as the pass does. Nothing may read past an item,
// crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "core/settings.h"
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

void clearWorld() {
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
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qel2_fuzz_dispatcher";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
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
