// The game start: the start-location rules and the choice with scripted clicks, the teams of
// a new game on a flat world, the zoom-in, hot seat, and a failing load.
#include "session/game/gamestart.h"
#include "session/game/gamereset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "VRK/input.h"
#include "ai/planner.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "media/soundmanager.h"
#include "multiplayer/placeholders.h"
#include "platform/fatalexit.h"
#include "session/game/gameover.h"
#include "session/mapview/mapframe.h"
#include "session/rules/objectives.h"
#include "multiplayer/gamemessage.h"
#include "tests/fakes/cargo_fake.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/gameinput_fake.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/turnkit.h"
#include "tests/world/messagekit.h"
#include "ui/controlpanel.h"
#include "ui/cursors.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"
#include "session/screen/selection.h"

namespace {

// Checks how a game begins by playing scripted clicks into the real start code. The fixture writes
// a flat world and the settings, then installs nextClick as the fake input, so whenever the code
// under test polls for input it receives the next entry of fClicks. Each entry goes through
// HandleStartLocationClick, and the popup and sound it met are recorded for the test to compare.
// The derived fixtures enter at rising levels: the distance rule, one team's choice, a human
// team's set-up, and StartGame as a whole. Teams, start locations and settings are globals, so the
// fixture sets them up again for each test.
constexpr int16_t kWorldSide = 40;
// Blue's index in gTeams, gStartLocations and the setPlayers list, so the third entry of that list
// is blue's.
constexpr uint8_t kKitBlue = 2;

/** A click on the square, allowed or not. */
struct Click {
    int16_t x;
    int16_t y;
    // Picks the cursor shape nextClick sets before the click. The world is flat, so it is this
    // cursor and not the terrain that makes a scripted click refused.
    bool allowed = true;
    bool escape = false;  ///< Esc instead of a click
};

class GameStart : public TurnKit {
protected:
    void SetUp() override {
        TurnKit::SetUp();
        // The world is written here but not loaded: tests that call StartGame leave the loading to
        // it, while StartChoice loads a flat world itself.
        writeWorld(worldwriterFlatWorld(kWorldSide, kWorldSide));
        gSettings.setInt(kSettingWorld, 0);
        gSettings.setInt(kSettingStartGold, 0);
        // The scripted squares depend on these two ranges. From red at (10, 10), a click on (11,
        // 12) is within 3, (16, 10) is 6 away and so within 14, and (30, 30) is 20 away and clear
        // of both.
        gSettings.setInt(kSettingExcludeRange, 3);
        gSettings.setInt(kSettingProximityRange, 14);
        gSettings.setInt(kSettingAlienLife, 0);
        gSettings.setInt(kSettingEnhancedGraphics, 1);
        gSettings.setInt(kSettingPlayMode, kPlaySimultaneous);
        gSettings.setInt(kSettingDisableFx, 0);
        setPlayers({kTeamLocalHuman, kTeamComputer});
        gFakeCargoMenus.clear();
        gFakeCargoMenu = nullptr;
        // The lambda holds this fixture's address, so TearDown has to drop it before the fixture
        // is destroyed.
        gFakeGameInput = [this] { nextClick(); };
        // placeTeam appends to a team's cargo, and having cargo decides whether a team counts in
        // the distance rule, so leftovers of an earlier test would change the results.
        for (StartLocation& start : gStartLocations) start = StartLocation();
    }
    void TearDown() override {
        gFakeGameInput = nullptr;
        gFakeCargoMenu = nullptr;
        // Set by the network test. It is a global and would otherwise turn the following tests
        // into network games.
        gRemotePlay = 0;
        gControlPanel.release();  // the panel's buttons go before the library ends
        TurnKit::TearDown();
    }

    static void setPlayers(const std::vector<int>& kinds) {
        // Relies on the player settings being numbered in team order from red. Teams beyond the
        // end of the list are written as 0, so {human, computer} fills red and green and clears
        // the others.
        for (int team = 0; team < kPlayerTeamCount; ++team)
            gSettings.setInt(kSettingRedTeamPlayer + team, team < int(kinds.size()) ? kinds[size_t(team)] : 0);
    }
    /** The next scripted click of the choosing team (gTurnTeam); without one the choice is
     *  cancelled so that a wrong script cannot loop. */
    void nextClick() {
        // Each poll costs 41 ms of the virtual clock, enough for one logic pass, so a loop that
        // waits for a click moves on.
        advance(41);
        // Recorded before the click is handled, so fPopups[1] shows how the game answered the
        // first click. A poll that finds the script empty adds an entry too.
        fPopups.push_back(ShownPopupText());
        if (fClicks.empty()) {
            gGameState = kGameStateSetupCancelled;
            return;
        }
        // A copy, since the erase below would leave a reference pointing at the wrong entry.
        const Click c = fClicks.front();
        fClicks.erase(fClicks.begin());
        // An escape ignores the square and adds nothing to fEffects, which can therefore be
        // shorter than fPopups.
        if (c.escape) {
            gGameState = kGameStateSetupCancelled;
            return;
        }
        // Runs once the click has left the script but before it takes effect, so it sees the state
        // the game was waiting in. It may throw, and then the click is not made.
        if (fBeforeClick) fBeforeClick();
        SetCursorShape(c.allowed ? kCursorMove : kCursorNoOrder);
        gSoundManager.stopAll();  // the queue holds only what the click plays
        HandleStartLocationClick(c.x, c.y);
        // Works because the queue was emptied just before the click. 0 means that neither of the
        // two sounds was queued.
        fEffects.push_back(soundQueued(kStartAcceptedEffect) ? kStartAcceptedEffect
                           : soundQueued(kStartRefusedEffect) ? kStartRefusedEffect
                                                              : 0);
    }
    /** Gives the team a cargo and an accepted start square. */
    static void placeTeam(int team, int16_t x, int16_t y, int32_t status = kStartAccepted) {
        // One tank is enough to make the team count in the distance rule. A second call for the
        // same team adds another tank instead of replacing the first.
        StartLocation& start = gStartLocations[team];
        int32_t tank = kTank;
        start.cargo.append(&tank);
        start.x = x;
        start.y = y;
        start.status = status;
    }
    static bool soundQueued(int32_t id) {
        for (const SoundRequest& request : gSoundManager.queue())
            if (request.soundId == id) return true;
        return false;
    }
    static int unitsOf(int team) {
        int n = 0;
        // Units stand in two lists, mobile units and buildings, and both are counted. Entries
        // without a unit and units with the id kNoUnitId are left out.
        for (const SmartList* list : {&gMobileUnits, &gBuildingUnits})
            for (ListNode* node = list->head(); node; node = node->nextNode())
                if (auto* unit = node->item.as<UNITINFO>(); unit && unit->team == team && unit->id != kNoUnitId) ++n;
        return n;
    }
    std::vector<std::string> setViews() const {
        std::vector<std::string> views;
        // Searching backwards from position 0 can only match at the start of the line, so this is
        // a test for the prefix. The order of the calls is kept.
        for (const std::string& line : gFakePartsCalls)
            if (line.rfind("setview 0 ", 0) == 0) views.push_back(line);
        return views;
    }

    // Used up from the front. A script that is too short cancels the set-up, so a test that
    // expects success also proves that no further click was asked for.
    std::vector<Click> fClicks;
    std::vector<std::string> fPopups;  ///< the popup at each click
    // May stay empty. If set, it runs before each click but not before an escape.
    std::function<void()> fBeforeClick;
    std::vector<int32_t> fEffects;  ///< the effect each click played (0 none)
};

// ---------------------------------------------------------------------------------------
// The distance rule

struct DistanceCase {
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // If false, team a still gets its square and status but has no cargo.
    bool firstHasCargo;
    int16_t bx, by;        ///< team b's square (team a stands at 20, 20)
    int32_t statusA, statusB;
    int32_t exclude, proximity;
    int want;
};

class StartDistance : public GameStart, public testing::WithParamInterface<DistanceCase> {};

TEST_P(StartDistance, ComparesSquareZones) {
    const DistanceCase& c = GetParam();
    gSettings.setInt(kSettingExcludeRange, c.exclude);
    gSettings.setInt(kSettingProximityRange, c.proximity);
    if (c.firstHasCargo) placeTeam(0, 20, 20, c.statusA);
    // Set again without regard to the cargo, so that in the case without cargo the empty cargo is
    // the one thing that differs.
    gStartLocations[0].x = gStartLocations[0].y = 20;
    gStartLocations[0].status = c.statusA;
    placeTeam(1, c.bx, c.by, c.statusB);
    EXPECT_EQ(CheckStartLocationDistance(0, 1), c.want);
}

// The larger of the two axis distances from (20, 20) is compared, with the limit itself inside the
// zone. (23, 17) is 3 away and excluded, (24, 20) is 4 away and in proximity, (34, 34) is 14 away
// on both axes and still in proximity, and (35, 20) at 15 is accepted. Two kept spots lift the
// proximity rule but not the exclusion rule. With both ranges 0, only the same square is excluded.
INSTANTIATE_TEST_SUITE_P(
    Ranges, StartDistance,
    testing::Values(DistanceCase{"InsideTheExclusionZone", true, 23, 17, 1, 0, 3, 14, kStartInExclusionZone},
                    DistanceCase{"OneSquareBeyondIt", true, 24, 20, 1, 0, 3, 14, kStartInProximityZone},
                    DistanceCase{"TheZoneIsASquareNotACircle", true, 34, 34, 1, 0, 3, 14, kStartInProximityZone},
                    DistanceCase{"BeyondTheProximityZone", true, 35, 20, 1, 0, 3, 14, kStartAccepted},
                    DistanceCase{"BothKeptTheirSpots", true, 30, 20, kStartKeptInProximity, kStartKeptInProximity, 3, 14,
                                 kStartAccepted},
                    DistanceCase{"OneKeptItsSpot", true, 30, 20, kStartKeptInProximity, 0, 3, 14, kStartInProximityZone},
                    DistanceCase{"BothKeptYetExcluded", true, 21, 20, kStartKeptInProximity, kStartKeptInProximity, 3, 14,
                                 kStartInExclusionZone},
                    DistanceCase{"NoCargoIsNeverTooClose", false, 20, 20, 1, 0, 3, 14, kStartAccepted},
                    DistanceCase{"ZeroRangesOnTheSameSquare", true, 20, 20, 1, 0, 0, 0, kStartInExclusionZone},
                    DistanceCase{"ZeroRangesNextToIt", true, 21, 20, 1, 0, 0, 0, kStartAccepted}),
    [](const testing::TestParamInfo<DistanceCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The choice

class StartChoice : public GameStart {
protected:
    /** Two human teams at this machine on the loaded world: red has chosen (10, 10). */
    void SetUp() override {
        GameStart::SetUp();
        setKinds({kTeamLocalHuman, kTeamNone, kTeamLocalHuman});
        loadFlatWorld(kWorldSide, kWorldSide);
        placeTeam(0, 10, 10);
        placeTeam(kKitBlue, 0, 0, kStartToChoose);
        // The scripted clicks belong to the team in gTurnTeam, so blue must be the team at turn
        // before a choice starts.
        gTurnTeam = gLocalTeam = kKitBlue;
        fValues = GetUnitValues(gTeams[kKitBlue], kStartMarkerType);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use fValues
        // without checking it.
        ASSERT_NE(fValues, nullptr);
        // Chosen to differ from the zone ranges 3 and 14, so that values the choice borrowed and
        // did not give back would show.
        fValues->range = 5;
        fValues->scan = 9;
    }
    UnitValues* fValues = nullptr;
};

TEST_F(StartChoice, AnExcludedSpotIsWarnedAndTheOtherTeamMustChooseAgain) {
    // (11, 12) is at most 2 squares from red and so inside the exclusion range of 3. The click
    // itself still plays the accepted sound, because the overlap is found afterwards. Red keeps
    // the exclusion status even when blue has moved away, and that status is what makes the hot
    // seat ask red again.
    fClicks = {{11, 12}, {30, 30}};
    EXPECT_TRUE(ChooseStartLocation(kKitBlue));
    EXPECT_EQ(gStartLocations[kKitBlue].x, 30);
    EXPECT_EQ(gStartLocations[kKitBlue].status, kStartAccepted);
    EXPECT_EQ(gStartLocations[0].status, kStartInExclusionZone);
    ASSERT_EQ(fPopups.size(), 2u);
    EXPECT_EQ(fPopups[1], "Warning: Exclusion zones overlap! Select again.");
    EXPECT_EQ(fEffects, (std::vector<int32_t>{kStartAcceptedEffect, kStartAcceptedEffect}));
}

TEST_F(StartChoice, AClickNearTheNoticedSpotKeepsIt) {
    // (16, 10) is 6 squares from red and brings the notice. The second click lies 2 squares from
    // that spot, which confirms it instead of moving it.
    fClicks = {{16, 10}, {18, 12}};
    EXPECT_TRUE(ChooseStartLocation(kKitBlue));
    EXPECT_EQ(gStartLocations[kKitBlue].x, 16);  // the noticed spot, not the click
    EXPECT_EQ(gStartLocations[kKitBlue].y, 10);
    EXPECT_EQ(gStartLocations[0].status, kStartInProximityZone);
    ASSERT_EQ(fPopups.size(), 2u);
    EXPECT_EQ(fPopups[1].rfind("Notice: Proximity zones overlap!", 0), 0u) << fPopups[1];
}

TEST_F(StartChoice, AClickAwayFromTheNoticedSpotChoosesAgain) {
    // The second click is 14 and 20 squares from the noticed spot, too far to confirm it, so it
    // counts as a new choice.
    fClicks = {{16, 10}, {30, 30}};
    EXPECT_TRUE(ChooseStartLocation(kKitBlue));
    EXPECT_EQ(gStartLocations[kKitBlue].x, 30);
}

TEST_F(StartChoice, TwoKeptSpotsAreNotWarnedAgain) {
    // The script is empty, so a single poll would cancel the choice and leave a popup. Success
    // without popups shows that the spots were settled without asking.
    gStartLocations[0].status = kStartKeptInProximity;
    gStartLocations[kKitBlue].x = 16;
    gStartLocations[kKitBlue].y = 10;
    gStartLocations[kKitBlue].status = kStartKeptInProximity;
    EXPECT_TRUE(ChooseStartLocation(kKitBlue));  // no click is awaited
    EXPECT_TRUE(fPopups.empty());
}

TEST_F(StartChoice, AForbiddenSquareIsRefused) {
    fClicks = {{2, 2, false}, {30, 30}};
    EXPECT_TRUE(ChooseStartLocation(kKitBlue));
    EXPECT_EQ(fEffects, (std::vector<int32_t>{kStartRefusedEffect, kStartAcceptedEffect}));
    // The popup at the second click is still the first prompt: a refused click chooses nothing and
    // brings no warning.
    EXPECT_EQ(fPopups.back(), "Select starting location.");
    EXPECT_EQ(gStartLocations[kKitBlue].x, 30);
}

TEST_F(StartChoice, ZonesGrowToTheProximityRangeAndNotAtZero) {
    // The zones grow one logic pass (41 ms of the virtual clock) a square.
    fClicks = {{30, 30}};
    uint32_t start = GetTicks();
    ASSERT_TRUE(ChooseStartLocation(kKitBlue));
    // One pass for the click and 14 for the zones to reach the proximity range, 15 * 41 = 615 ms
    // in all.
    EXPECT_GE(GetTicks() - start, 41u + 14 * 41);
    gSettings.setInt(kSettingExcludeRange, 0);
    gSettings.setInt(kSettingProximityRange, 0);
    // The first choice left the spot accepted, so it is opened again for the second one.
    gStartLocations[kKitBlue].status = kStartToChoose;
    fClicks = {{11, 10}};
    start = GetTicks();
    EXPECT_TRUE(ChooseStartLocation(kKitBlue));  // next to red, yet no zone to overlap
    // Fewer than three passes, 123 ms, leaves no time for zones to grow.
    EXPECT_LT(GetTicks() - start, 3u * 41);
}

TEST_F(StartChoice, TheMarkerLendsItsValuesBackAndLeavesTheWorld) {
    fClicks = {{30, 30}};
    fBeforeClick = [this] { EXPECT_EQ(gSelectedUnit.as<UNITINFO>(), nullptr); };
    ASSERT_TRUE(ChooseStartLocation(kKitBlue));
    EXPECT_EQ(fValues->range, 5);
    EXPECT_EQ(fValues->scan, 9);
    EXPECT_EQ(gSelectedUnit.get(), nullptr);
    EXPECT_EQ(gShowRangeCircles, 0);
    EXPECT_EQ(unitsOf(kKitBlue), 0);
    // Looks for the marker by its type, because unitsOf passes over units that have no id.
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode())
        EXPECT_NE(node->item.as<UNITINFO>()->unit_type, kStartMarkerType);
}

TEST_F(StartChoice, AProgramExitMidChoiceGivesTheValuesBack) {
    // The first click falls inside red's exclusion zone, so the choice is still open, with the
    // zones shown, when the second click comes.
    fClicks = {{11, 12}, {30, 30}};
    bool first = true;
    fBeforeClick = [&first, this] {
        if (first) {
            first = false;
            return;
        }
        EXPECT_EQ(fValues->range, 3);  // lent to the zones
        // Here the exit arrives as a ProgramExit exception, so the lent values have to be given
        // back while the stack unwinds.
        FatalExit(1);
    };
    EXPECT_THROW(ChooseStartLocation(kKitBlue), ProgramExit);
    EXPECT_EQ(fValues->range, 5);
    EXPECT_EQ(fValues->scan, 9);
    EXPECT_EQ(gShowScanCircles, 0);
}

TEST_F(StartChoice, EscapeCancels) {
    fClicks = {{0, 0, true, true}};
    EXPECT_FALSE(ChooseStartLocation(kKitBlue));
    EXPECT_EQ(gStartLocations[kKitBlue].status, kStartCancelled);
    EXPECT_EQ(fValues->range, 5);
}

TEST_F(StartChoice, HotSeatAsksTheTeamsWhoseSpotsWereTakenAgain) {
    gStartLocations[kKitBlue].x = 30;
    gStartLocations[kKitBlue].y = 30;
    gStartLocations[kKitBlue].status = kStartAccepted;
    gStartLocations[0].status = kStartInExclusionZone;
    // A single click is scripted, for red. Asking blue as well would use up the script and cancel.
    // (5, 30) is 25 squares from blue, so it brings no new overlap.
    fClicks = {{5, 30}};
    EXPECT_TRUE(ChooseHotSeatStartLocations());
    EXPECT_EQ(gStartLocations[0].x, 5);
    EXPECT_EQ(gStartLocations[0].status, kStartAccepted);
    EXPECT_EQ(gLocalTeam, 0);
}

// ---------------------------------------------------------------------------------------
// A human team's set-up

struct SetUpCase {
    const char* name;
    int32_t startGold;
    std::vector<Click> clicks;
    bool want;
    // How often the cargo menu is expected to open, counting returns to it after an escape.
    size_t cargoMenus;
};

class HumanSetUp : public GameStart, public testing::WithParamInterface<SetUpCase> {};

TEST_P(HumanSetUp, CancellingReturnsToTheCargoOrEnds) {
    const SetUpCase& c = GetParam();
    gSettings.setInt(kSettingStartGold, c.startGold);
    gTeams[0].clan = 1;
    fClicks = c.clicks;
    EXPECT_EQ(SetUpHumanTeam(0), c.want);
    EXPECT_EQ(gFakeCargoMenus.size(), c.cargoMenus);
    // Two items even where the menu opened twice: going back to the cargo must not add to the
    // earlier list.
    if (c.want) EXPECT_EQ(gStartLocations[0].cargo.count(), 2);
}

// Without start gold no menu opens, so an escape has nothing to return to and ends the set-up.
// With 150 the escape opens the menu a second time, and the click on (8, 8) then completes the
// set-up.
INSTANTIATE_TEST_SUITE_P(
    Budgets, HumanSetUp,
    testing::Values(SetUpCase{"BudgetZeroTakesTheListAndChooses", 0, {{8, 8}}, true, 0},
                    SetUpCase{"BudgetZeroEscapeEnds", 0, {{0, 0, true, true}}, false, 0},
                    SetUpCase{"WithABudgetEscapeReturnsToTheCargo", 150, {{0, 0, true, true}, {8, 8}}, true, 2}),
    [](const testing::TestParamInfo<SetUpCase>& info) { return std::string(info.param.name); });

TEST_F(GameStart, ACancelledCargoMenuEndsTheSetUp) {
    gSettings.setInt(kSettingStartGold, 150);
    gFakeCargoMenu = [](int) { return false; };
    EXPECT_FALSE(SetUpHumanTeam(0));
}

// ---------------------------------------------------------------------------------------
// Whole game starts

TEST_F(GameStart, ANewGameZoomsInAndBeginsWithBothTeams) {
    // Chosen so that the mining station counts checked at the end are filled in.
    gVictoryType = kVictoryMiningStations;
    fClicks = {{2, 2, false}, {8, 8}};
    StartGame(6);
    EXPECT_EQ(gGameState, kGameStateTurnInPlay);
    EXPECT_EQ(gLocalTeam, kKitRed);
    EXPECT_EQ(gTeams[kKitGreen].kind, kTeamComputer);
    EXPECT_GT(unitsOf(kKitRed), 0);
    EXPECT_GT(unitsOf(kKitGreen), 0);
    EXPECT_EQ(fEffects, (std::vector<int32_t>{kStartRefusedEffect, kStartAcceptedEffect}));
    // Green's map analysis chose its start square on land and bought its cargo: the two free
    // units first, then its strategy's purchases.
    const StartLocation& greenStart = gStartLocations[kKitGreen];
    ASSERT_GE(greenStart.cargo.count(), 2);
    const bool alien = gTeams[kKitGreen].clan == 9;
    EXPECT_EQ(greenStart.cargo.at<int32_t>(0), alien ? kAlienConstructor : kConstructor);
    EXPECT_EQ(greenStart.cargo.at<int32_t>(1), alien ? kAlienEngineer : kEngineer);
    for (int dx = 0; dx < 4; ++dx)
        for (int dy = 0; dy < 4; ++dy)
            EXPECT_EQ(GetTerrain(greenStart.x + dx, greenStart.y + dy), kTerrainLand) << dx << "," << dy;
    EXPECT_NE(gComputerPlayers[kKitGreen].strategy, 0);
    const std::vector<std::string> views = setViews();
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views.back(), "setview 0 32 22");
    // The zoom-in: from zoom 4 and no tilt, three zoom steps and one tilt step at a time.
    const auto last = std::find(views.rbegin(), views.rend(), "setview 0 4 0");
    ASSERT_NE(last, views.rend());
    // The base of a reverse iterator is one past its element, so one is taken off to reach the
    // same view going forwards. The search ran from the end to find the last such view, where the
    // zoom-in starts.
    const auto first = last.base() - 1;
    EXPECT_EQ(*(first + 1), "setview 0 7 1");
    // After n steps the zoom is 4 + 3n and the tilt n, so step 9 gives 31 and 9. Step 10 would
    // reach 34 but stops at 32, and from there the tilt goes on alone up to 22.
    EXPECT_EQ(*(first + 9), "setview 0 31 9");
    EXPECT_EQ(*(first + 10), "setview 0 32 10");
    EXPECT_EQ(*(first + 21), "setview 0 32 21");
    EXPECT_EQ(gPlayMode, kPlaySimultaneous);
    EXPECT_EQ(gOutcome, kOutcomeInPlay);
    EXPECT_GT(gObjectives.unitCount[kKitGreen], 0);  // the objectives were set up
    EXPECT_EQ(gObjectives.miningStations[kKitRed], 1);
    EXPECT_EQ(gObjectives.miningStations[kKitGreen], 1);
}

TEST_F(GameStart, ReducedGraphicsZoomInToSixteen) {
    gSettings.setInt(kSettingEnhancedGraphics, 0);
    fClicks = {{8, 8}};
    StartGame(6);
    ASSERT_EQ(gGameState, kGameStateTurnInPlay);
    // Four steps reach this zoom, 4 + 3 * 4 = 16, and the tilt still runs on to 22.
    EXPECT_EQ(setViews().back(), "setview 0 16 22");
}

TEST_F(GameStart, TwoHumansArePromptedByNameAndPlayTurnBased) {
    setPlayers({kTeamLocalHuman, kTeamNone, kTeamLocalHuman});
    fClicks = {{30, 30}, {8, 8}};  // blue first (slots from 5 down), then red
    // The popup's text is read from the error output, so the capture must begin before the start
    // runs.
    testing::internal::CaptureStderr();
    StartGame(6);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gGameState, kGameStateTurnInPlay);
    EXPECT_EQ(gHotSeatPlayers, 2);
    // The fixture asked for simultaneous play, but two humans at one machine have to take turns.
    EXPECT_EQ(gPlayMode, kPlayTurnBased);
    EXPECT_NE(shown.find("Blue Team:\nSelect starting location."), std::string::npos) << shown;
    EXPECT_NE(shown.find("Red Team:\nSelect starting location."), std::string::npos) << shown;
    EXPECT_EQ(gStartLocations[kKitBlue].x, 30);
    EXPECT_EQ(gStartLocations[kKitRed].x, 8);
}

TEST_F(GameStart, AnEliminatedTeamOfTheLastGameIsAbsent) {
    // The setting may still hold the eliminated kind from the game before. The new game must treat
    // that slot as empty and still give the teams around it their units.
    setPlayers({kTeamLocalHuman, kTeamEliminated, kTeamComputer});
    fClicks = {{8, 8}};
    StartGame(6);
    EXPECT_EQ(gGameState, kGameStateTurnInPlay);
    EXPECT_EQ(gTeams[kKitGreen].kind, kTeamNone);
    EXPECT_EQ(unitsOf(kKitGreen), 0);
    EXPECT_GT(unitsOf(kKitBlue), 0);
}

TEST_F(GameStart, CancellingTheOnlyHumansChoiceEndsTheStart) {
    fClicks = {{0, 0, true, true}};
    StartGame(6);
    EXPECT_EQ(gGameState, kGameStateSetupCancelled);
}

TEST_F(GameStart, AFailingLoadLeaves) {
    gSettings.setInt(kSettingGameFileNumber, 7);
    gSettings.setInt(kSettingGameFileType, 0);
    StartGame(11);
    EXPECT_EQ(gGameState, kGameStateLeaving);
}

TEST_F(GameStart, TheResetTakesTheUnitTypesAfreshAndClearsTheInput) {
    gUnitTypes[kTank].terrainMask = 0;  // as the working table is before any game
    gRevealAll = 1;
    ResetGameState();
    EXPECT_EQ(gUnitTypes[kTank].terrainMask, gUnitTypeTemplates[kTank].terrainMask);
    EXPECT_EQ(gRevealAll, 0);  // the typed command line's reset
    EXPECT_EQ(CountFakePartsCalls("resetinput"), 1);
}

TEST_F(GameStart, TheSeedComesFromTheClock) {
    fClicks = {{8, 8}};
    advance(12345);
    // Read before the start. The click moves the clock on by 41 ms, so the seed matches only if it
    // is taken before the choice.
    const uint32_t now = GetTicks();
    StartGame(6);
    EXPECT_EQ(gGameSeed, now);
}

TEST_F(GameStart, ANetworkGameSeedsTheSharedStreamWithItsNumberOnly) {
    gRemotePlay = 1;
    gGameNumber = 777;
    fClicks = {{8, 8}};
    // Moves the clock away from the game number, so a seed taken from the clock would be noticed.
    advance(5000);
    StartGame(6);
    EXPECT_EQ(gGameState, kGameStateTurnInPlay);
    EXPECT_EQ(gGameNumber, 777);  // the clock does not replace the shared number
    EXPECT_EQ(gGameSeed, 777u);
    // The local team's clan and start location went to the others, and so did the start the
    // computer team (green) chose here.
    std::vector<std::pair<int, int>> told;
    // Other messages are passed over, so the expected list fixes the order of these two kinds:
    // red's clan, red's start, then green's start.
    for (const RecordingNet::Message& m : net().sent)
        if (m.type() == kMsgTeamClan || m.type() == kMsgStartLocation) told.emplace_back(m.type(), m.id());
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{kMsgTeamClan, 0}, {kMsgStartLocation, 0}, {kMsgStartLocation, 1}}));
}

TEST_F(GameStart, DestroyingTheLastEnemyUnitWins) {
    gVictoryType = kVictoryEnemyUnits;
    fClicks = {{8, 8}};
    StartGame(6);
    ASSERT_EQ(gGameState, kGameStateTurnInPlay);
    std::vector<UNITINFO*> enemies;
    // The enemies are gathered first and destroyed later, so that destroying them cannot disturb
    // the lists during the walk.
    for (const SmartList* list : {&gMobileUnits, &gBuildingUnits})
        for (ListNode* node = list->head(); node; node = node->nextNode())
            if (auto* unit = node->item.as<UNITINFO>(); unit && unit->team == kKitGreen && unit->id != kNoUnitId)
                enemies.push_back(unit);
    ASSERT_FALSE(enemies.empty());
    UNITINFO* attacker = FindTeamFallbackUnit(kKitRed);
    for (ListNode* node = gMobileUnits.head(); node && !attacker; node = node->nextNode())
        if (auto* unit = node->item.as<UNITINFO>(); unit && unit->team == kKitRed) attacker = unit;
    ASSERT_NE(attacker, nullptr);
    for (UNITINFO* unit : enemies) {
        // The unit's type is still read after destroyUnit, so the unit is held beforehand.
        fHeld.emplace_back(unit);
        unit->destroyUnit(attacker, 0, 0, 0);
        gUnitCensus[kKitGreen].removeUnit(unit->unit_type);
    }
    // Pushed ahead of the call, because CheckGameOver runs the summary before it returns and
    // nothing could type in between.
    inputPushCode(kKeyEsc);  // the game summary's typing, then its OK
    inputPushCode(kKeyEsc);
    EXPECT_TRUE(CheckGameOver(gTurnNumber, 1, 0));
    EXPECT_EQ(gGameEnded, 1);
    EXPECT_EQ(gGameState, kGameStateLeaving);
}

}  // namespace
