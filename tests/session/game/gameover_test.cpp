// The game-over sequence: the result texts, the summary's columns by victory type, the
// campaign hand-off, the rating report's five-minute gate, the summary loop's keys, and the
// typing on the virtual clock.
#include "session/game/gameover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VRK/font.h"
#include "VRK/input.h"
#include "core/colortables.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "multiplayer/placeholders.h"
#include "session/mapview/mapframe.h"
#include "session/rules/missionrules.h"
#include "session/rules/objectives.h"
#include "session/game/savedgame.h"
#include "multiplayer/ratings.h"
#include "multiplayer/remoteplay.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/support/recordedgame.h"
#include "tests/session/turnkit.h"
#include "tests/ui/uifixture.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"

namespace {

// Starts each test with a local human as team 0 against a computer as team 1, in a custom game
// still in play with no connection. A test then changes just what it is about.
class GameOver : public TurnKit {
protected:
    void SetUp() override {
        TurnKit::SetUp();
        setKinds({kTeamLocalHuman, kTeamComputer});
        gObjectives = ObjectiveCounters();
        gOutcome = kOutcomeInPlay;
        gGameEnded = 0;
        gConnectionKind = 0;
        // The file type steers both the summary and the ending: a scenario replaces the victory
        // type, and a campaign hands over to the briefing.
        gSettings.setInt(kSettingGameFileType, kFileCustom);
        gSettings.setText(kSettingRedTeamName, "Reds");
        // The team names are settings with consecutive numbers, counted from the red team's.
        gSettings.setText(kSettingRedTeamName + 1, "Greens");
    }
    void TearDown() override {
        // These globals outlive the test and would turn a later one into a hot-seat or online
        // game.
        gHotSeatPlayers = 0;
        gConnectionKind = 0;
        TurnKit::TearDown();
    }
    static void playedFor(int32_t seconds) {
        // Puts the whole playing time into the saved seconds and restarts the running part now, so
        // the clock reads the given number of seconds.
        gGameClock.savedSeconds = seconds;
        gGameClock.startTick = GetTicks();
    }
    // Returns the column with this heading, or null if there is none. The pointer leads into s, so
    // with a temporary summary it may be used only within the same expression.
    static const SummaryColumn* find(const SummaryContents& s, const std::string& header) {
        for (const SummaryColumn& c : s.columns)
            if (c.header == header) return &c;
        return nullptr;
    }
};

struct MessageCase {
    // Becomes the last part of the test's name, so it must be unique within the list and hold
    // nothing but letters, digits and underscores.
    const char* name;
    int32_t outcome;
    bool hotSeat;
    const char* text;
};

// GameOver is already a test fixture, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class GameOverMessages : public GameOver, public testing::WithParamInterface<MessageCase> {};

TEST_P(GameOverMessages, TellTheResult) {
    const MessageCase& c = GetParam();
    gHotSeatPlayers = c.hotSeat ? 2 : 0;
    EXPECT_EQ(GameOverMessageText(c.outcome), c.text);
}

// A hot-seat game changes the won and lost texts but not the drawn one. The winner is "Team 1"
// because the fixture's only human is team 0, and the number shown is one higher than the index.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, GameOverMessages,
    testing::Values(
        MessageCase{"Won", kOutcomeWon, false, "Congratulations!\n\nMission Success.\n\n\nClick OK to view game summary."},
        MessageCase{"WonHotSeat", kOutcomeWon, true,
                    "Congratulations!\n\nTeam 1: Mission Success.\n\n\nClick OK to view game summary."},
        MessageCase{"Lost", kOutcomeLost, false,
                    "Mission Failed.\n\nYou have just been eliminated!\n\n\nClick OK to view game summary."},
        MessageCase{"LostHotSeat", kOutcomeLost, true,
                    "Mission Failed.\n\nAll players have been eliminated!\n\n\nClick OK to view game summary."},
        MessageCase{"Drawn", kOutcomeDrawn, false, "Mission Drawn.\n\nClick OK to view game summary."},
        MessageCase{"DrawnHotSeat", kOutcomeDrawn, true, "Mission Drawn.\n\nClick OK to view game summary."}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

struct ColumnCase {
    const char* name;
    int32_t fileType;
    // The type set before the call. In a scenario it does not decide the columns: kVictoryAnimals
    // still gives the unit columns there.
    int16_t victoryType;
    std::vector<std::string> headers;
};

class SummaryColumns : public GameOver, public testing::WithParamInterface<ColumnCase> {};

TEST_P(SummaryColumns, FollowTheVictoryType) {
    const ColumnCase& c = GetParam();
    gSettings.setInt(kSettingGameFileType, c.fileType);
    gVictoryType = c.victoryType;
    const SummaryContents s = GameSummaryContents();
    std::vector<std::string> headers;
    for (const SummaryColumn& column : s.columns) headers.push_back(column.header);
    // Compares whole lists, so a missing, extra or misplaced column fails as well.
    EXPECT_EQ(headers, c.headers);
    EXPECT_EQ(s.teams, (std::vector<int>{0, 1}));
}

const std::vector<std::string> kUnitColumns = {"Buildings Built",        "Buildings Captured",    "Buildings Lost",
                                               "Remaining Buildings",    "Mobile Units Built",    "Mobile Units Captured",
                                               "Mobile Units Lost",      "Remaining Mobile Units", "Survivors"};

INSTANTIATE_TEST_SUITE_P(
    Types, SummaryColumns,
    testing::Values(
        ColumnCase{"MiningStations", kFileCustom, kVictoryMiningStations,
                   {"Mining Stations Built", "Mining Stations Captured", "Mining Stations Lost"}},
        ColumnCase{"EnemyUnits", kFileCustom, kVictoryEnemyUnits, kUnitColumns},
        ColumnCase{"ScenarioAlwaysShowsTheUnitColumns", kFileScenario, kVictoryAnimals, kUnitColumns},
        ColumnCase{"Flags", kFileCustom, kVictoryFlags, {"Flags Captured"}},
        ColumnCase{"Animals", kFileCustom, kVictoryAnimals, {"Animals Killed Total", "Animals Killed Percent"}},
        ColumnCase{"Custom", kFileCustom, kVictoryCustom,
                   {"Must Stay Alive", "Must Be Killed", "Must Be Captured", "Must Be Disabled"}}),
    [](const testing::TestParamInfo<ColumnCase>& info) { return std::string(info.param.name); });

// Buildings captured by the enemy are held as a negative count, and -2 is shown as "<2>". Three
// built less two captured leaves 1 building, five units built less one lost leaves 4, and the
// survivors are their sum, 5. The victory type starts as kVictoryAnimals to show that building the
// summary of a scenario rewrites the global.
TEST_F(GameOver, SummaryValuesShowCapturesLostAsTheirAbsoluteValue) {
    gSettings.setInt(kSettingGameFileType, kFileScenario);
    gVictoryType = kVictoryAnimals;
    gOutcome = kOutcomeLost;
    int16_t* red = gTeams[0].event_counts;
    red[kStatBuildingsBuilt] = 3;
    red[kStatBuildingsCaptured] = -2;
    red[kStatMobileUnitsBuilt] = 5;
    red[kStatMobileUnitsLost] = 1;
    const SummaryContents s = GameSummaryContents();
    EXPECT_EQ(gVictoryType, kVictoryEnemyUnits);  // and it stays so
    EXPECT_EQ(find(s, "Buildings Captured")->values[0], "<2>");
    EXPECT_EQ(find(s, "Remaining Buildings")->values[0], "1");
    EXPECT_EQ(find(s, "Remaining Mobile Units")->values[0], "4");
    EXPECT_EQ(find(s, "Survivors")->values[0], "5");
    EXPECT_EQ(s.result, "Mission Failed");
    EXPECT_EQ(s.title, "Mission Objectives: Kill All Enemy Units");  // no scenario file here
}

// The percentages are shares of all animals killed: 3 and 1 of 4 give 75% and 25%. A custom
// objective reads as alive over total, so team 1 with one of two left shows "1/2", and a team
// without such objectives shows "0/0".
TEST_F(GameOver, SummaryShowsSharesAndObjectives) {
    gVictoryType = kVictoryAnimals;
    gTeams[0].event_counts[kStatAnimalsKilled] = 3;
    gTeams[1].event_counts[kStatAnimalsKilled] = 1;
    EXPECT_EQ(find(GameSummaryContents(), "Animals Killed Percent")->values, (std::vector<std::string>{"75%", "25%"}));
    gVictoryType = kVictoryCustom;
    gObjectives.objective2Total[1] = 2;
    gObjectives.objective2Alive[1] = 1;
    EXPECT_EQ(find(GameSummaryContents(), "Must Stay Alive")->values, (std::vector<std::string>{"0/0", "1/2"}));
}

// Team 0 is eliminated and slot 1 is empty, so the first team left is index 2, shown as Team 3.
// Once that one is eliminated too, the result is a failure and names no team.
TEST_F(GameOver, HotSeatResultNamesTheFirstTeamLeft) {
    setKinds({kTeamEliminated, kTeamNone, kTeamLocalHuman});
    gHotSeatPlayers = 2;
    EXPECT_EQ(GameSummaryContents().result, "Team 3: Mission Success.");
    gTeams[2].kind = kTeamEliminated;
    EXPECT_EQ(GameSummaryContents().result, "Mission Failed");
}

TEST_F(GameOver, OnlineGamesShowTheSecondRatingWhenTheFirstIsZero) {
    gConnectionKind = kConnectIP;  // the online service
    net().account = "3-2-1-1234";  // wins, losses, draws, rating
    // Nothing but this count changes between the two expectations, so it alone decides which
    // rating is shown: the account's own 1234 after five games, the provisional one after two.
    net().gamesEnded = 5;          // past the provisional games: no provisional rating
    EXPECT_EQ(GameSummaryContents().ranking, "Player Ranking: 1234");
    net().gamesEnded = 2;
    EXPECT_EQ(GameSummaryContents().ranking, "Player Ranking: 617") << "the provisional one first";
}

TEST_F(GameOver, ACampaignMissionHandsItsResultToTheBriefing) {
    gSettings.setInt(kSettingGameFileType, kFileCampaign);
    gMissionNumber = 11;
    playedFor(125);
    // Puts one entry into the list, so that the count of 0 below proves that the ending emptied
    // it.
    gMissionDestinationList.append(place(kTank, 0, 3, 3));
    ShowGameOver(kOutcomeWon);
    // The first two numbers are the mission and the seconds played, as set above. No keys are
    // queued in this test, while RatingGate queues two to get through the summary.
    EXPECT_EQ(CountFakePartsCalls("briefing 11 125 1"), 1);
    EXPECT_EQ(gMissionDestinationList.count(), 0);
    EXPECT_EQ(gGameState, kGameStateLeaving);
    EXPECT_EQ(gGameEnded, 1);
}

// The expected report stops after the wins, losses and draws, because the new rating that follows
// is not fixed by these cases.
struct RatingCase {
    const char* name;
    int32_t seconds;
    int32_t outcome;
    const char* report;  ///< the start of the account text reported, or "" for none
};

class RatingGate : public GameOver, public testing::WithParamInterface<RatingCase> {};

// The limit itself counts: 299 seconds report nothing and 300 do. The account starts at 3 wins, 2
// losses and 1 draw, and the outcome raises one of them, so a win is reported as "4-2-1-".
TEST_P(RatingGate, ReportsGamesOfFiveMinutesOrMore) {
    const RatingCase& c = GetParam();
    // A rated game of the online service, hosted here (player 1) against player 2.
    RecordedNetworkGame game;
    RecordingNet& n = game.net();
    gConnectionKind = kConnectIP;
    tPlayer me, other;
    me.fId = 1;
    other.fId = 2;
    other.fInfo = iString("0-0-0-1200");
    // The players must be known before RMT_BeginRankedGame starts the rated game between them.
    gOurCallback.players = {me, other};
    n.account = "3-2-1-1200";
    n.gamesBegun = n.gamesEnded = 10;
    RMT_BeginRankedGame();
    // Forgets the calls made while starting the game, so that the list below holds those of
    // ShowGameOver alone.
    n.lines.clear();
    playedFor(c.seconds);
    // The keys are queued beforehand because ShowGameOver runs its own loop and returns only after
    // the summary is left.
    inputPushCode(' ');  // redraws the summary
    inputPushCode(13);   // leaves it
    ShowGameOver(c.outcome);
    // The session no longer in progress, the result (its counts raised), the rated game's end.
    std::vector<std::string> expected{"update 0"};
    if (*c.report) expected.push_back("rank");
    expected.push_back("begin 0");
    std::vector<std::string> got = n.lines;
    for (std::string& line : got)
        if (line.rfind("rank 1 ", 0) == 0) {
            EXPECT_EQ(line.rfind(std::string("rank 1 ") + c.report, 0), 0u) << line;
            // After its start has been checked, the line is cut to "rank", so the whole sequence
            // can be compared without the rating.
            line = "rank";
        }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(gGameState, kGameStateLeaving);
}

INSTANTIATE_TEST_SUITE_P(Seconds, RatingGate,
                         testing::Values(RatingCase{"Short", 299, kOutcomeWon, ""},
                                         RatingCase{"FiveMinutesWin", 300, kOutcomeWon, "4-2-1-"},
                                         RatingCase{"OverAnHourLoss", 3700, kOutcomeLost, "3-3-1-"},
                                         RatingCase{"OverAnHourDraw", 3700, kOutcomeDrawn, "3-2-2-"}),
                         [](const testing::TestParamInfo<RatingCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Typing on the virtual clock

class Typewriter : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);  // the summary's colours are of the 565 screen
        // Runs before and after each test, so neither an earlier test's teams and counters nor
        // this one's reach another summary.
        resetSummaryInputs();
        fontSet(kFontId);
        // Starts from zero pixels, so anything drawn in another colour can be counted. The target
        // points into this vector, which must not be resized afterwards.
        fPixels.assign(size_t(kWidth) * kHeight, 0);
        fTarget = BufferTarget(fPixels.data(), kWidth, kHeight);
        // Comes after the pixel format is set, because the colours are built for that format.
        BuildSummaryColours();
    }
    void TearDown() override {
        ResetSummaryColours();
        resetSummaryInputs();
        UiTest::TearDown();
    }
    /** What the summary reads of the game: teams, counters, victory and outcome. */
    static void resetSummaryInputs() {
        ResetTeams();
        gObjectives = ObjectiveCounters();
        for (UnitCensus& census : gUnitCensus) census.clear();
        gMissionNumber = 0;
        gHotSeatPlayers = 0;
        gConnectionKind = 0;
        gLocalTeam = 0;
        gVictoryType = kNoVictoryCondition;
        ResetOutcome();
    }
    static constexpr int32_t kWidth = 64, kHeight = 16;
    std::vector<Pixel> fPixels;
    DrawTarget fTarget;
};

// Four characters take at least four delays, 200 ms at fifty each. With no key pressed, the global
// delay keeps its value for the next text.
TEST_F(Typewriter, TypesACharacterEveryFiftyMilliseconds) {
    gTypingDelayMs = kTypingDelayMs;
    const uint32_t start = GetTicks();
    TypewriterText(fTarget, "ABCD", 0, 0, kWidth, kHeight, 0);
    EXPECT_GE(TicksSince(start), 4u * kTypingDelayMs);
    EXPECT_EQ(gTypingDelayMs, kTypingDelayMs);
    EXPECT_NE(std::count(fPixels.begin(), fPixels.end(), gSummaryColours.text), 0);
}

// The key is queued before the first text begins. It sets the global delay to 0 and nothing
// restores it, so the second text is not delayed either, and both together take less than a single
// delay.
TEST_F(Typewriter, AKeyFinishesThisAndEveryLaterText) {
    gTypingDelayMs = kTypingDelayMs;
    inputPushCode('x');
    const uint32_t start = GetTicks();
    TypewriterText(fTarget, "ABCD", 0, 0, kWidth, kHeight, 0);
    TypewriterText(fTarget, "EFGH", 0, 0, kWidth, kHeight, 0);
    EXPECT_LT(TicksSince(start), uint32_t(kTypingDelayMs));
    EXPECT_EQ(gTypingDelayMs, 0);
}

/** FNV-1a over the pixels. */
uint64_t frameHash(const std::vector<Pixel>& pixels) {
    uint64_t hash = 1469598103934665603ull;
    for (Pixel p : pixels) {
        // Takes the low byte of each pixel first by shifting, so the result does not depend on the
        // machine's byte order. The 64-bit product is meant to wrap around.
        for (int shift = 0; shift < 16; shift += 8) {
            hash ^= uint8_t(p >> shift);
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// The hash covers every pixel, so a change to a text, the font, a colour or the layout alters it.
// All that the summary reads must therefore be fixed here or in SetUp.
TEST_F(Typewriter, TheSummaryFrameStaysAsPinned) {
    const std::string defaults = DefaultSettingsText();
    // Loaded before the names are set, since loading the defaults afterwards could replace them.
    ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
    gSettings.setText(kSettingRedTeamName, "Reds");
    gSettings.setText(kSettingRedTeamName + 1, "Greens");
    gTeams[0].kind = kTeamLocalHuman;
    gTeams[1].kind = kTeamComputer;
    gTeams[0].event_counts[kStatBuildingsBuilt] = 4;
    gTeams[1].event_counts[kStatMobileUnitsCaptured] = -1;
    gVictoryType = kVictoryEnemyUnits;
    gOutcome = kOutcomeWon;
    // Without a delay the summary is drawn at once, with no wait for each character.
    gTypingDelayMs = 0;
    // The background is a middle grey (red 15, green 31, blue 15 in 565), so darkened boxes show
    // up; on black they would not.
    std::vector<Pixel> frame(size_t(640) * 480, Pixel(0x7BEF));
    DrawGameSummary(BufferTarget(frame.data(), 640, 480));
    EXPECT_LT(std::count(frame.begin(), frame.end(), Pixel(0x7BEF)), ptrdiff_t(frame.size()));  // boxes darkened, text drawn
    EXPECT_EQ(frameHash(frame), 16557043108686426555ull);
}

// A box two pixels high has no room for a line of the font, so all 1024 pixels must still be zero.
TEST_F(Typewriter, DrawsNothingWhenNoLineFits) {
    gTypingDelayMs = 0;
    TypewriterText(fTarget, "ABCD", 0, 0, kWidth, 2, 0);
    EXPECT_EQ(std::count(fPixels.begin(), fPixels.end(), Pixel(0)), ptrdiff_t(fPixels.size()));
}

}  // namespace
