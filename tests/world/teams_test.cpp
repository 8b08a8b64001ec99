/*
 * Checks what happens to the team records when units are made and when the teams are reset.
 * CreateUnit draws an id from the owner's block and a number from its per-type counter, adds
 * numbered units to the census, hands over messages that arrived early and may ask for a panel
 * refresh. The tests steer it by writing the globals it reads, such as gTeams, gGameState and
 * gRemotePlay, before the call. Units are held through SmartPointer handles, so they stay alive
 * until the handle is released or goes out of scope.
 */
#include <gtest/gtest.h>

#include <vector>

#include "world/unitcensus.h"
#include "core/settings.h"
#include "multiplayer/gamemessage.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/remotestate.h"
#include "tests/support/recordingnet.h"
#include "tests/fakes/ui_fake.h"
#include "tests/world/world_fixture.h"
#include "world/orderhandlers.h"
#include "tests/world/messagekit.h"

// An id is team * 8192 plus the team's counter, so team 2 starts at 16385. An id passed in by the
// caller is kept as it is and leaves the counter alone, which is why last_unit_id is still 2 after
// three units.
TEST_F(WorldTest, UnitIdsCountFromTheTeamsBlock) {
    SmartPointer first = CreateUnit(kTank, 2, 1, 1, 0, 0, false);
    SmartPointer second = CreateUnit(kTank, 2, 2, 1, 0, 0, false);
    EXPECT_EQ(first.as<UNITINFO>()->id, 2 * 8192 + 1);
    EXPECT_EQ(second.as<UNITINFO>()->id, 2 * 8192 + 2);
    SmartPointer given = CreateUnit(kTank, 2, 3, 1, 0, 4321, false);
    EXPECT_EQ(given.as<UNITINFO>()->id, 4321);
    EXPECT_EQ(gTeams[2].last_unit_id, 2);
}

// The counter holds the last offset given out. After 8190 the next offset is 1, not 8191 or 0, so
// team 3 gets 24577 again.
TEST_F(WorldTest, TheIdCounterWrapsAfter8190) {
    gTeams[3].last_unit_id = 8190;
    SmartPointer unit = CreateUnit(kTank, 3, 1, 1, 0, 0, false);
    EXPECT_EQ(unit.as<UNITINFO>()->id, 3 * 8192 + 1);
}

TEST_F(WorldTest, AWrappedCounterSkipsIdsThatLiveUnitsStillHold) {
    SmartPointer oldest = CreateUnit(kTank, 1, 1, 1, 0, 0, false);   // 8193
    SmartPointer second = CreateUnit(kTank, 1, 2, 1, 0, 0, false);   // 8194
    gTeams[1].last_unit_id = 8190;
    SmartPointer next = CreateUnit(kTank, 1, 3, 1, 0, 0, false);
    // From 8190 the search wraps to offset 1, finds 8193 and 8194 still held, and settles on 8195.
    EXPECT_EQ(next.as<UNITINFO>()->id, 8192 + 3);
    // Once the old unit is gone its id is free again.
    TakeUnitOffMap(oldest.as<UNITINFO>());
    // The test's own handle also refers to the unit, so leaving the map is not enough to end it.
    oldest.release();
    // Without this the counter would go on from 3 and offset 1 would not be tried.
    gTeams[1].last_unit_id = 8190;
    SmartPointer reused = CreateUnit(kTank, 1, 4, 1, 0, 0, false);
    EXPECT_EQ(reused.as<UNITINFO>()->id, 8192 + 1);
}

TEST_F(WorldTest, UnitNumbersRunPerTypeAndWrapAfter255) {
    SmartPointer a = CreateUnit(kTank, 0, 1, 1, 0, 0, false);
    SmartPointer b = CreateUnit(kTank, 0, 2, 1, 0, 0, false);
    SmartPointer scout = CreateUnit(kScout, 0, 3, 1, 0, 0, false);
    EXPECT_EQ(a.as<UNITINFO>()->unit_id, 1);
    EXPECT_EQ(b.as<UNITINFO>()->unit_id, 2);
    EXPECT_EQ(scout.as<UNITINFO>()->unit_id, 1);
    // The array is indexed by unit type, and 38 is kTank. It holds the number to give out next, so
    // 255 is still used and the counter then goes to 1, skipping 0.
    gTeams[0].next_unit_number[38] = 255;
    SmartPointer last = CreateUnit(kTank, 0, 4, 1, 0, 0, false);
    EXPECT_EQ(last.as<UNITINFO>()->unit_id, 255);
    EXPECT_EQ(gTeams[0].next_unit_number[38], 1);
    // A unit made with kNoUnitId gets number 0, which is why the wrap must not hand out 0 to a
    // numbered unit.
    SmartPointer effect = CreateUnit(kTank, 0, 5, 1, 0, kNoUnitId, false);
    EXPECT_EQ(effect.as<UNITINFO>()->unit_id, 0);
}

// Storage at creation depends on the type, the game state and gKeepUnitStores. The two ASSERTs
// first make sure both types have a capacity above 0, since otherwise an empty store would prove
// nothing.
TEST_F(WorldTest, StartingUnitsKeepTheirStoresButCargoHoldersStartEmpty) {
    ASSERT_GT(GetUnitValues(gTeams[0], 47)->storage, 0);  // Repair Unit carries material
    ASSERT_GT(GetUnitValues(gTeams[0], 2)->storage, 0);   // Depot holds units
    gGameState = kGameStateStartingUnits;
    EXPECT_GT(CreateUnit(kRepairUnit, 0, 1, 1, 0, 0, false).as<UNITINFO>()->storage, 0);
    EXPECT_EQ(CreateUnit(kDepot, 0, 3, 3, 0, 0, false).as<UNITINFO>()->storage, 0);
    gGameState = kGameStateTurnInPlay;
    EXPECT_EQ(CreateUnit(kRepairUnit, 0, 5, 5, 0, 0, false).as<UNITINFO>()->storage, 0);
    // This flag gives the Repair Unit its stores even during a turn, where it otherwise starts
    // with 0.
    gKeepUnitStores = 1;
    EXPECT_GT(CreateUnit(kRepairUnit, 0, 6, 6, 0, 0, false).as<UNITINFO>()->storage, 0);
    gKeepUnitStores = 0;
}

TEST_F(WorldTest, AnInfiltratorCarriesItsAgentValue) {
    // Type 49 is the Infiltrator. The value is written into the team's current values before the
    // unit is made, because creation copies it into storage.
    GetUnitValues(gTeams[0], 49)->agent_adjust = 3;
    EXPECT_EQ(CreateUnit(kInfiltrator, 0, 1, 1, 0, 0, false).as<UNITINFO>()->storage, 3);
}

TEST_F(WorldTest, AnExplosionPlaysOnceFromItsCurrentImage) {
    SmartPointer blast = CreateUnit(kExplosionLand, 0, 1, 1, 4, kNoUnitId, false);
    EXPECT_EQ(blast.as<UNITINFO>()->orders, 8);
    EXPECT_EQ(blast.as<UNITINFO>()->state, 0);
    EXPECT_EQ(blast.as<UNITINFO>()->image_base, blast.as<UNITINFO>()->image_index);
}

TEST_F(WorldTest, NumberedUnitsAreCountedAndOthersAreNot) {
    // Taken as a baseline so that the check measures the change alone: two tanks are made, but the
    // count rises by 1 because the preview has no id.
    const int16_t before = gUnitCensus[0].count[38];
    SmartPointer tank = CreateUnit(kTank, 0, 1, 1, 0, 0, false);
    SmartPointer preview = CreateUnit(kTank, 0, 2, 1, 0, kNoUnitId, false);
    EXPECT_EQ(gUnitCensus[0].count[38], before + 1);
    // The census goes to 0 even though the handles above still hold both tanks.
    ResetTeams();
    EXPECT_EQ(gUnitCensus[0].count[38], 0);
}

TEST_F(WorldTest, ARemoteTeamsNewUnitReplaysItsWaitingMessages) {
    RecordingNetScope recorded;
    gRemotePlay = 1;
    gLocalTeam = 0;
    // Player 2 plays team 3; its message for team 3's first unit arrives before the unit.
    gOurCallback.teamPlayerIds[3] = 2;
    // 24577 is 3 * 8192 + 1, the id team 3's first unit will get. No unit has it yet, so polling
    // puts the message in gDeferredMessages instead of applying it.
    recorded.net.deliver(TestMessage(kMsgUnitExperience, 24577).i16(9).bytes, 2);
    RMT_Poll();
    ASSERT_EQ(gDeferredMessages.size(), 1u);
    SmartPointer own = CreateUnit(kTank, 0, 1, 1, 0, 0, false);
    EXPECT_EQ(gDeferredMessages.size(), 1u) << "another unit leaves it waiting";
    SmartPointer remote = CreateUnit(kTank, 3, 2, 1, 0, 0, false);
    // Remote play is switched off before the next ASSERT, which would leave the test at once on
    // failure.
    gRemotePlay = 0;
    gOurCallback.teamPlayerIds[3] = kNoPlayer;
    ASSERT_EQ(remote.as<UNITINFO>()->id, 24577);
    EXPECT_TRUE(gDeferredMessages.empty());
    // One message accounts for a size of 7, so this size is not a number of messages.
    EXPECT_EQ(remote.as<UNITINFO>()->pending_messages.size(), 7u) << "queued on the new unit";
}

TEST_F(WorldTest, ANewLocalUnitRefreshesASelectedMine) {
    gLocalTeam = 0;
    gSelectedUnit = CreateUnit(kMiningStation, 0, 1, 1, 0, 0, false);
    // Cleared after the station is made, so that the bit can come from the tank's creation alone.
    gDeferredUiUpdate.flags = 0;
    SmartPointer tank = CreateUnit(kTank, 0, 5, 5, 0, 0, false);
    EXPECT_TRUE(gDeferredUiUpdate.flags & kDeferRefreshSelectedPanel);
    gDeferredUiUpdate.flags = 0;
    SmartPointer other = CreateUnit(kTank, 1, 6, 6, 0, 0, false);
    EXPECT_FALSE(gDeferredUiUpdate.flags & kDeferRefreshSelectedPanel);
}

// Cargo is created with a link to its carrier and without an id, so it takes nothing from the
// team's id block. It is still visible to its own team.
TEST_F(WorldTest, AUnitInsideBelongsToItsParentAndIsOutsideTheNumbering) {
    SmartPointer depot = CreateUnit(kDepot, 0, 4, 4, 0, 0, false);
    SmartPointer cargo = CreateUnitInside(38, 0, 4, 4, depot.as<UNITINFO>());
    EXPECT_EQ(cargo.as<UNITINFO>()->id, kNoUnitId);
    EXPECT_EQ(cargo.as<UNITINFO>()->parent_unit.get(), depot.get());
    EXPECT_EQ(cargo.as<UNITINFO>()->visible_to[0], 1);
}

TEST_F(WorldTest, ResetTeamsSetsTheRecordsFromTheSettings) {
    gSettings.setInt(kSettingRedTeamPlayer, kTeamComputer);
    gSettings.setInt(kSettingGreenTeamClan, 4);
    gTeams[0].score = 12;
    LogMessage("an entry of the last game", kLogSoundPopup);
    ResetTeams();
    const TeamRecord& red = gTeams[0];
    // Expected values are read back from the settings, so the check compares the record with what
    // the settings really hold.
    EXPECT_EQ(red.kind, gSettings.getInt(kSettingRedTeamPlayer));
    EXPECT_EQ(gTeams[1].clan, gSettings.getInt(kSettingGreenTeamClan));
    EXPECT_EQ(red.score, 0);
    EXPECT_EQ(red.next_unit_number[100], 1);
    EXPECT_EQ(red.reserved[23], 0xFF);
    EXPECT_EQ(red.chosen_upgrade.attribute, -1);
    // The empty value is -1 because 0 is a valid unit type.
    EXPECT_EQ(red.chosen_upgrade.unitType, -1);
    EXPECT_EQ(red.bookmarks[7].zoom, 18);
    EXPECT_EQ(gTeams[kAlienTeam].kind, kTeamNone);
    EXPECT_EQ(gTeams[5].catalogue, &gUnitCatalogues[5]);
    EXPECT_NE(gUnitCatalogues[5].complex(), nullptr);
    EXPECT_TRUE(LoggedTexts().empty()) << "the logs are cleared";
}

TEST_F(WorldTest, PresentTeamsGetCoverageGrids) {
    // Clearing the kinds first leaves team 2 as the one present team; its grid has 112 * 112 =
    // 12544 entries, while an absent team's stays empty.
    for (TeamRecord& team : gTeams) team.kind = kTeamNone;
    gTeams[2].kind = kTeamComputer;
    AllocateTeamMaps();
    EXPECT_EQ(gTeams[2].radar_counts.size(), size_t(112 * 112));
    EXPECT_TRUE(gTeams[0].sight_counts.empty());
}
