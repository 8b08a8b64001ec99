// The campaign game's rules and menus on the headless game screen: mission numbers, the
// highest playable mission from the progress settings, the progress a won or skipped mission
// records, the briefing texts and game time, and the campaign and briefing menus driven by
// scripted input (a locked campaign, the arrows, Start, a briefing cancelled, a mission won
// and the next one's briefing, Skip offered once per campaign).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VRK/input.h"
#include "core/settings.h"
#include "session/menus/campaignmenu.h"
#include "session/menus/menuloop.h"
#include "session/game/roundloop.h"
#include "session/game/savedgame.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/menus/menufixture.h"
#include "tests/session/menus/menuscript.h"
#include "world/gamestate.h"
#include "session/rules/missionrules.h"

namespace {

struct IndexCase {
    int16_t n;
    int16_t campaign;
    int16_t mission;
};

class MissionNumbers : public ::testing::TestWithParam<IndexCase> {};

TEST_P(MissionNumbers, GiveTheCampaignAndTheMission) {
    EXPECT_EQ(CampaignIndex(GetParam().n), GetParam().campaign);
    EXPECT_EQ(MissionIndex(GetParam().n), GetParam().mission);
}

INSTANTIATE_TEST_SUITE_P(Table, MissionNumbers,
                         ::testing::Values(IndexCase{0, 0, 0}, IndexCase{9, 0, 8}, IndexCase{10, 0, 0},
                                           IndexCase{19, 0, 8}, IndexCase{20, 1, 0}, IndexCase{49, 3, 8},
                                           IndexCase{51, 3, 0}),
                         [](const auto& info) { return "N" + std::to_string(info.param.n); });

TEST(MissionNumbers, AreTenTimesTheCampaignPlusTheMission) {
    EXPECT_EQ(CampaignMissionNumber(0, 0), 11);
    EXPECT_EQ(CampaignMissionNumber(3, 8), 49);
    EXPECT_EQ(CampaignMissionName(1, 8), "Mission 9. Take down that Shield!");
    EXPECT_EQ(CampaignMissionName(2, 0), "Mission 1. A Hard, Cold Rock...");
    EXPECT_STREQ(CampaignMissionTitle(4, 0), "");
}

class CampaignTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        gMissionNumber = 0;
    }
    void TearDown() override {
        MenuTest::TearDown();
    }
    static void progress(int32_t first, int32_t shared) {
        gSettings.setInt(kSettingCurrentCampaign1Mission, first);
        gSettings.setInt(kSettingCurrentCampaignMission, shared);
    }
    static std::vector<int> highest() {
        std::vector<int> h;
        for (int c = 0; c < kCampaignCount; ++c) h.push_back(HighestPlayableMission(c));
        return h;
    }
    /** The campaign files the mission loop looks for. */
    void writeMissions(std::initializer_list<int> missions) const {
        for (int m : missions) scratch->write("save" + std::to_string(m) + ".cam", "");
    }
};

TEST_F(CampaignTest, HighestPlayableMissionFollowsTheProgressSettings) {
    EXPECT_EQ(highest(), (std::vector<int>{0, 0, -1, -1})) << "fresh: campaigns 1 and 2 open";
    progress(14, 0);
    EXPECT_EQ(highest(), (std::vector<int>{3, 0, -1, -1}));
    progress(20, 21);
    EXPECT_EQ(highest(), (std::vector<int>{9, 0, -1, -1}));
    progress(20, 26);
    EXPECT_EQ(highest(), (std::vector<int>{9, 5, -1, -1}));
    progress(20, 31);
    EXPECT_EQ(highest(), (std::vector<int>{9, 9, 0, -1})) << "campaign 3 opens with the shared track";
    progress(20, 41);
    EXPECT_EQ(highest(), (std::vector<int>{9, 9, 9, 0}));
    progress(20, 51);
    EXPECT_EQ(highest(), (std::vector<int>{9, 9, 9, 9})) << "all done";
}

struct ProgressCase {
    int16_t mission;
    bool skipped;
    int32_t skipBefore;  // the campaign's skip mark before
    int16_t next;        // gMissionNumber after
    int32_t first, shared, skipAfter;
};

class CampaignProgress : public CampaignTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(CampaignProgress, IsRecordedAndSaved) {
    const ProgressCase c = GetParam();
    const int skipRow = kSettingLastCampaign1Skipped + CampaignIndex(c.mission);
    gSettings.setInt(skipRow, c.skipBefore);
    gMissionNumber = c.mission;
    RecordCampaignProgress(c.skipped);
    EXPECT_EQ(gMissionNumber, c.next);
    EXPECT_EQ(gSettings.getInt(kSettingCurrentCampaign1Mission), c.first);
    EXPECT_EQ(gSettings.getInt(kSettingCurrentCampaignMission), c.shared);
    EXPECT_EQ(gSettings.getInt(skipRow), c.skipAfter);
    EXPECT_EQ(gSettings.getInt(kSettingLastCampaignPlayed), c.next);
    EXPECT_NE(scratch->read("qel2.ini").find("last_campaign_played=" + std::to_string(c.next)), std::string::npos)
        << scratch->read("qel2.ini");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CampaignProgress,
    ::testing::Values(ProgressCase{19, false, 0, 21, 20, 21, 0},   // the last of campaign 1: on to 21
                      ProgressCase{11, false, 0, 12, 12, 0, 0},    // a win
                      ProgressCase{23, true, 0, 24, 0, 24, 23},    // a skip marks the mission
                      ProgressCase{23, false, 23, 24, 0, 24, 0},   // a later win clears the mark
                      ProgressCase{24, false, 23, 25, 0, 25, 23},  // another mission's win keeps it
                      ProgressCase{49, false, 0, 51, 0, 51, 0}),   // the end of the campaigns
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct SectionCase {
    std::string text;
    int result;
    std::string shown;
};

class BriefingSections : public ::testing::TestWithParam<SectionCase> {};

TEST_P(BriefingSections, AreChosenByTheResult) {
    EXPECT_EQ(BriefingSection(GetParam().text, GetParam().result), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BriefingSections,
    ::testing::Values(SectionCase{"Go north.\r\n[WIN]\r\nWell done.\r\n[LOSE]\r\nToo bad.\r\n", 0, "Go north."},
                      SectionCase{"Go north.\r\n[WIN]\r\nWell done.\r\n[LOSE]\r\nToo bad.\r\n", 1, "Well done."},
                      SectionCase{"Go north.\r\n[WIN]\r\nWell done.\r\n[LOSE]\r\nToo bad.\r\n", 2, "Too bad."},
                      SectionCase{"[LOSE]lost[WIN]won", 1, "won"}, SectionCase{"Only a briefing.", 0, "Only a briefing."},
                      SectionCase{"Only a briefing.", 1, "No Info."}, SectionCase{"Only a briefing.", 2, "No Info."},
                      SectionCase{"Two\nlines\n[WIN]", 0, "Two\nlines"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(CampaignTest, ABriefingFileThatIsMissingOrEmptyIsNotFound) {
    EXPECT_EQ(ReadBriefingText(17, 0), "Not found.");
    scratch->write("descr17.cam", "");
    EXPECT_EQ(ReadBriefingText(17, 1), "Not found.");
    scratch->write("descr17.cam", "Hold the ridge.\r\n[LOSE]\r\nThe ridge fell.");
    EXPECT_EQ(ReadBriefingText(17, 0), "Hold the ridge.");
    EXPECT_EQ(ReadBriefingText(17, 1), "No Info.");
    EXPECT_EQ(ReadBriefingText(17, 2), "The ridge fell.");
}

TEST(BriefingTime, IsCappedAt99Hours) {
    EXPECT_EQ(FormatTotalGameTime(0), "Total Game Time: 00:00:00");
    EXPECT_EQ(FormatTotalGameTime(3725), "Total Game Time: 01:02:05");
    EXPECT_EQ(FormatTotalGameTime(100 * 3600), "Total Game Time: 99:59:59");
    EXPECT_EQ(FormatTotalGameTime(360000 + 59), "Total Game Time: 99:59:59");
}

TEST_F(CampaignTest, ALockedCampaignStaysUnselectedAndTheArrowsStopAtTheHighestMission) {
    progress(13, 0);  // campaign 1: missions 11 to 13 playable
    gSettings.setInt(kSettingLastCampaignPlayed, 11);
    writeMissions({11, 12, 13});
    MenuScript script({MenuScript::push({kMenuCodeBase + 2}),  // campaign 3: locked
                       MenuScript::push({kMenuKeyDown, kMenuKeyDown, kMenuKeyDown, kMenuKeyDown}),
                       MenuScript::push({kMenuKeyUp}),
                       MenuScript::push({kMenuKeyEnter}),  // starts the selected mission
                       MenuScript::push({kMenuKeyEnter}),  // the briefing's Continue
                       MenuScript::push({kMenuKeyEsc}),    // the options menu: Cancel
                       MenuScript::push({kMenuKeyEsc}),    // the briefing again: Cancel
                       MenuScript::push({kMenuKeyEsc})});  // the campaign menu: Cancel
    EXPECT_EQ(RunCampaignMenu(), 0);
    EXPECT_TRUE(script.finished());
    // Down three times from mission 1 stops at mission 3; up makes it mission 2 of campaign 1.
    EXPECT_EQ(gSettings.getInt(kSettingGameFileNumber), 12);
    EXPECT_EQ(gSettings.getInt(kSettingGameFileType), kFileCampaign);
    EXPECT_EQ(CountFakePartsCalls("startgame"), 0) << "the options menu was cancelled";
    EXPECT_EQ(gMissionNumber, 0) << "the cancelled briefing";
}

TEST_F(CampaignTest, AClickOnTheSelectedRowStartsItAndAWinLeadsToTheNextBriefing) {
    scratch->write("descr11.cam", "Land.\r\n[WIN]\r\nLanded.\r\n[LOSE]\r\nLost.\r\n");
    writeMissions({11, 12});
    std::vector<std::string> seen;
    gFakeStartGame = [&seen](int mode) {
        seen.push_back("game " + std::to_string(mode) + " " + std::to_string(gSettings.getInt(kSettingGameFileNumber)));
        // The mission is won: the game-over sequence hands the result to the briefing.
        RunBriefingMenu(gMissionNumber, 125, kBriefingWon);
        gGameState = kGameStateLeaving;
    };
    // Row 0 (mission 11) is selected: a click on it starts it.
    constexpr int32_t kRowX = 300, kRowY = 160;
    MenuScript script({MenuScript::moveTo(kRowX, kRowY), MenuScript::button(true), MenuScript::button(false),
                       MenuScript::push({kMenuKeyEnter}),  // briefing of 11: Continue
                       MenuScript::push({kMenuKeyEnter}),  // the options menu: Done
                       MenuScript::push({kMenuKeyEnter}),  // after the win: Continue
                       MenuScript::run([&seen] {
                           seen.push_back("briefing " + std::to_string(gSettings.getInt(kSettingGameFileNumber)));
                       }),
                       MenuScript::push({kMenuKeyEsc}),    // briefing of 12: Cancel
                       MenuScript::push({kMenuKeyEsc})});  // the campaign menu
    EXPECT_EQ(RunCampaignMenu(), 0);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(seen, (std::vector<std::string>{"game 11 11", "briefing 12"}));
    EXPECT_EQ(gSettings.getInt(kSettingCurrentCampaign1Mission), 12);
    EXPECT_EQ(gSettings.getInt(kSettingLastCampaignPlayed), 12);
}

TEST_F(CampaignTest, QuitAfterAMissionEndsCampaignPlay) {
    writeMissions({11});
    gFakeStartGame = [](int) {
        RunBriefingMenu(gMissionNumber, 60, kBriefingLost);
        gGameState = kGameStateLeaving;
    };
    MenuScript script({MenuScript::push({kMenuKeyEnter}), MenuScript::push({kMenuKeyEnter}),
                       MenuScript::push({kMenuKeyEnter}),  // the options menu: Done
                       MenuScript::push({kMenuKeyEsc})});  // after the loss: Quit
    EXPECT_EQ(RunCampaignMenu(), 1);
    EXPECT_EQ(gMissionNumber, 0);
    EXPECT_EQ(gSettings.getInt(kSettingCurrentCampaign1Mission), 0) << "a loss records nothing";
}

TEST_F(CampaignTest, CampaignPlayEndsWhenTheMissionFileIsMissing) {
    MenuScript script({MenuScript::push({kMenuKeyEnter})});
    EXPECT_EQ(RunCampaignMenu(), 1);
    EXPECT_TRUE(gFakePartsCalls.empty());
}

struct SkipCase {
    int16_t mission;
    int32_t mark;
    bool offered;
};

class BriefingSkip : public CampaignTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(BriefingSkip, IsOfferedAfterALossOncePerCampaign) {
    const SkipCase c = GetParam();
    gSettings.setInt(kSettingLastCampaign1Skipped + CampaignIndex(c.mission), c.mark);
    gMissionNumber = c.mission;
    // The Skip button is button 1: its code skips when the button exists.
    MenuScript script({MenuScript::push({kMenuCodeBase + 1}), MenuScript::push({kMenuKeyEsc})});
    const int result = RunBriefingMenu(c.mission, 10, kBriefingLost);
    EXPECT_EQ(result, c.offered ? 1 : 0);
    EXPECT_EQ(gMissionNumber, c.offered ? c.mission + 1 : 0);
    if (c.offered) EXPECT_EQ(gSettings.getInt(kSettingLastCampaign1Skipped + CampaignIndex(c.mission)), c.mission);
}

INSTANTIATE_TEST_SUITE_P(Table, BriefingSkip,
                         ::testing::Values(SkipCase{12, 0, true}, SkipCase{12, 12, true}, SkipCase{12, 14, false},
                                           SkipCase{49, 0, false}, SkipCase{48, 0, true}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(CampaignTest, TheBriefingsButtonsFollowTheResult) {
    gMissionNumber = 12;
    {
        // Before a mission Skip does not exist; Enter goes on.
        MenuScript script({MenuScript::push({kMenuCodeBase + 1, kMenuKeyEnter})});
        EXPECT_EQ(RunBriefingMenu(12, 0, kBriefingBeforeMission), 1);
        EXPECT_EQ(gMissionNumber, 12);
    }
    {
        // After a win Quit still records the progress.
        MenuScript script({MenuScript::push({kMenuKeyEsc})});
        EXPECT_EQ(RunBriefingMenu(12, 0, kBriefingWon), 0);
        EXPECT_EQ(gMissionNumber, 0);
        EXPECT_EQ(gSettings.getInt(kSettingCurrentCampaign1Mission), 13);
    }
}

TEST_F(CampaignTest, ALastMissionOfALockedCampaignOpensTheFirstCampaign) {
    gSettings.setInt(kSettingLastCampaignPlayed, 35);  // campaign 3, locked with fresh progress
    writeMissions({11});
    MenuScript script({MenuScript::push({kMenuKeyEnter}),   // Start
                       MenuScript::push({kMenuKeyEsc}),     // the briefing: Cancel
                       MenuScript::push({kMenuKeyEsc})});   // the campaign menu: Cancel
    EXPECT_EQ(RunCampaignMenu(), 0);
    EXPECT_EQ(gSettings.getInt(kSettingGameFileNumber), 11);
}

}  // namespace
