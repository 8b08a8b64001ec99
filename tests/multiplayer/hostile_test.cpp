// A hostile peer: the player of green sends unit messages for the other players' units,
// counts past their payloads, teams, types, orders and pixels out of range, save requests
// for paths and without their NUL, messages past what a receiver takes and a flood for ids
// that never exist. Nothing of the world changes (its hash), no file but a slot's save is
// written, the deferred messages stay bounded, every refusal is counted, and an honest
// message sent last is still applied.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"
#include "net/netstatus.h"
#include "multiplayer/sessionlinks.h"
#include "multiplayer/teamdata.h"
#include "multiplayer/unitmessages.h"
#include "platform/sysmsgbox.h"
#include "tests/multiplayer/mpkit.h"
#include "tests/support/scratch.h"
#include "tests/world/worldhash.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unittype.h"
#include "world/unitnet.h"

namespace {

void quietBox(const char*, const char*) {}

class HostilePeer : public MpKit {
protected:
    void SetUp() override {
        MpKit::SetUp();
        const std::string defaults = DefaultSettingsText();  // no file: the test writes none
        ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
        sysSetMessageBoxHook(quietBox);
        gUnitMessageDrops = {};
        gTeamDataDrops = {};
        fSavedEnded = gGameEnded;
        gGameEnded = 0;
    }
    void TearDown() override {
        sysSetMessageBoxHook(nullptr);
        gGameEnded = fSavedEnded;
        MpKit::TearDown();
    }
    UNITINFO* make(uint8_t team, int16_t x, int16_t y) {
        fUnits.push_back(CreateUnit(kTank, team, x, y, 0, 0, false).as<UNITINFO>());
        return fUnits.back();
    }
    /** Takes everything that has arrived, and lets the units take their pending messages
     *  one a step, as the logic steps would. */
    void drain() {
        for (int pass = 0; pass < 10000 && !(*h)[0].fReceiveQueue.empty(); ++pass) RemoteStateMachine();
        for (UNITINFO* u : fUnits) {
            for (int step = 0; step < 1000 && !u->pending_messages.empty(); ++step) {
                u->message_applied = 0;
                ReplayPendingMessage(u);
            }
            u->message_applied = 0;
        }
    }
    /** Green's player sends every message (as fast as its library takes them); this machine
     *  takes them all. */
    void attack(const std::vector<std::vector<uint8_t>>& messages) {
        for (const auto& m : messages) {
            for (int tries = 0;; ++tries) {
                const int32_t r = peerSend(1, m);
                if (r != kNetBusy) {
                    fRefusedBySender += r != kNetOk;
                    break;
                }
                ASSERT_LT(tries, 1000) << "the library takes the message at last";
                run(5);
                drain();
            }
        }
        for (int round = 0; round < 3; ++round) {
            run(2000);
            drain();
        }
        EXPECT_TRUE((*h)[0].fReceiveQueue.empty());
    }
    uint8_t fSavedEnded = 0;
    int fRefusedBySender = 0;
    std::vector<UNITINFO*> fUnits;
};

std::vector<uint8_t> saveRequest(const std::string& name, bool nul) {
    Msg m(kMsgSaveRequest, 0);
    std::vector<uint8_t> fields(kSaveRequestPayload, nul ? 0 : 'x');
    if (nul) {
        std::copy(name.begin(), name.end(), fields.begin());
        fields[kSaveRequestField] = 'd';
    }
    for (uint8_t b : fields) m.u8(b);
    return m.v;
}

TEST_F(HostilePeer, ChangesNothingItDoesNotOwnAndItsHonestMessageStillApplies) {
    ScratchDir folder;
    UNITINFO* red = make(0, 3, 3);
    UNITINFO* blue = make(2, 12, 12);
    UNITINFO* green = make(1, 8, 8);
    const int16_t rx = red->x, ry = red->y, gx = green->x, gy = green->y;
    const uint64_t before = WorldStateHash(folder.path() + "/before.bin");
    std::filesystem::remove(folder.path() + "/before.bin");

    std::vector<std::vector<uint8_t>> hostile = {
        // Other players' units: refused by their owner.
        Msg(kMsgUnitOrder, red->id).i16(rx).i16(ry).i32(2).i32(0).pad(15).v,
        Msg(kMsgUnitHalt, red->id).i16(rx).i16(ry).u8(1).v,
        Msg(kMsgUnitCaptured, blue->id).u8(1).v,
        Msg(kMsgUnitDestroyed, blue->id).i16(blue->x).i16(blue->y).i16(green->id).i16(0).i16(0).i16(0).v,
        Msg(kMsgUnitName, red->id).u8('x').u8(0).v,
        Msg(kMsgStartLocation, 0).i16(1).i16(0).i16(0).i16(0).i32(0).i32(0).v,
        Msg(kMsgTeamInfo, 2).pad(kTeamInfoPayload).v,
        // Its own unit, with content out of range.
        Msg(kMsgUnitPath, green->id).i16(gx).i16(gy).i32(2).i32(0).i16(8).i16(8).i16(200).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).pad(4).v,
        Msg(kMsgUnitPath, green->id).i16(gx).i16(gy).i32(2).i32(0).i16(8).i16(8).i16(-3).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).v,
        Msg(kMsgUnitOrder, green->id).i16(gx).i16(gy).i32(27).i32(0).v,
        Msg(kMsgUnitHalt, green->id).i16(gx).i16(-1).u8(1).v,
        Msg(kMsgUnitCaptured, green->id).u8(9).v,
        Msg(kMsgMinePlaced, green->id).i32(kUnitTypeCount).i16(1).i16(1).i16(9000).v,
        Msg(kMsgBuildQueue, green->id).i16(gx).i16(gy).i32(kUnitTypeCount).i32(0).i16(0).v,
        Msg(kMsgSpawnHatched, green->id).i16(gx).i16(gy).i16(7).i32(0).v,
        Msg(kMsgUnitsWake, 5).i16(green->id).v,
        Msg(kMsgStartLocation, 1).i16(1).i16(0).i16(40).i16(0).i32(0).i32(0).i32(kTank).v,
        Msg(kMsgUnitTypeValues, 1).i32(-4).pad(34).v,
        // Save requests for no slot of this machine.
        saveRequest("../x", true),
        saveRequest("/tmp/save1.mlt", true),
        saveRequest("", false),
    };
    // Past what a receiver takes.
    for (int n = 481; n <= 500; ++n) hostile.push_back(Msg(kMsgUnitName, green->id).pad(size_t(n - 5)).v);
    // A flood for green ids that never exist.
    for (int i = 0; i < 400; ++i)
        hostile.push_back(Msg(kMsgUnitName, kUnitIdsPerTeam + 4000 + i).pad(98).u8(0).v);
    attack(hostile);

    EXPECT_EQ(WorldStateHash(folder.path() + "/after.bin"), before) << "the world is unchanged";
    std::filesystem::remove(folder.path() + "/after.bin");
    EXPECT_EQ(red->x, rx);
    EXPECT_EQ(blue->team, 2);
    EXPECT_EQ(gTeams[0].kind, kTeamLocalHuman);
    size_t deferredBytes = 0;
    for (const DeferredMessage& d : gDeferredMessages) deferredBytes += d.bytes.size();
    EXPECT_LE(deferredBytes, kMaxDeferredBytes) << "memory stays bounded";
    EXPECT_GT(gMessageDrops.deferredFull, 0);
    EXPECT_EQ(gMessageDrops.sender, 7);
    EXPECT_EQ(gMessageDrops.size, 1) << "77's count past its payload";
    EXPECT_EQ(gMessageDrops.oversized + fRefusedBySender, 20) << "past 480 bytes: refused by the receiver or already by the sending library";
    EXPECT_EQ(gUnitMessageDrops.length, 2);
    EXPECT_EQ(gUnitMessageDrops.orders, 1);
    EXPECT_EQ(gUnitMessageDrops.position, 1);
    EXPECT_EQ(gUnitMessageDrops.value, 4);
    EXPECT_EQ(gTeamDataDrops.value, 2);
    EXPECT_EQ(gTeamDataDrops.text, 3);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "no file written";

    // Honest messages last: a name for its own unit and a save into a slot.
    attack({Msg(kMsgUnitName, green->id).u8('O').u8('k').u8(0).v, saveRequest("save7.mlt", true)});
    ASSERT_NE(green->name, nullptr);
    EXPECT_STREQ(green->name, "Ok");
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"save7.mlt"});
}

}  // namespace
