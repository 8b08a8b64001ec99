// The turn-start report of new units, the turn's build budget and the unit alerts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/soundmanager.h"
#include "platform/systime.h"
#include "session/turnreports/turnreport.h"
#include "session/turnreports/unitalert.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/session/turnflow/flowkit.h"
#include "tests/world/messagekit.h"
#include "world/building.h"
#include "world/mapview.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/power.h"
#include "world/unit.h"
#include "world/unitfinders.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

using TurnReports = FlowKit;


// Names come from the type table, so the expected sentences follow the data the report itself
// uses.
std::string singular(int type) { return gUnitTypes[type].singularName; }
std::string plural(int type) { return gUnitTypes[type].pluralName; }
std::string capitalised(std::string text) {
    // The text must not be empty. The cast is needed because toupper is undefined for a negative
    // char, which a letter outside ASCII can be.
    text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

TEST_F(TurnReports, TheNewUnitsSentenceListsTypesInOrderWithTheTurnLine) {
    struct Case {
        int playMode;
        int turn;
        // Pairs of unit type and number. They are copied into an array indexed by type, so their
        // order here has no effect on the report.
        std::vector<std::pair<int, int>> counts;
        std::string text;
        bool voiced;
    };
    // Real time has no turn line and no voice. The second row shows how a list is joined: a comma
    // between types, "and" before the last, and the plural "are" for the whole. With no new units,
    // a turn-based report is the turn line alone and a real-time one is empty.
    const Case cases[] = {
        {kPlayTurnBased, 5, {{kTank, 1}}, "Begin turn 5.\n" + capitalised("a new " + singular(kTank)) + " is available this turn.", true},
        {kPlayTurnBased, 2, {{kConstructor, 2}, {kTank, 3}, {kEngineer, 1}},
         "Begin turn 2.\n2 new " + plural(kConstructor) + ", 3 new " + plural(kTank) + " and a new " + singular(kEngineer) +
             " are available this turn.",
         true},
        {kPlayRealTime, 7, {{kTank, 1}}, capitalised("a new " + singular(kTank)) + " is available this turn.", false},
        {kPlayTurnBased, 3, {}, "Begin turn 3.\n", false},
        {kPlayRealTime, 3, {}, "", false},
    };
    for (const Case& c : cases) {
        gPlayMode = uint8_t(c.playMode);
        gTurnNumber = c.turn;
        // Declared inside the loop to start at zero for each row; counts from the previous one
        // would otherwise be reported again.
        int16_t counts[kUnitTypeCount] = {};
        int total = 0;
        for (auto [type, n] : c.counts) {
            counts[type] = int16_t(n);
            total += n;
        }
        // Starts at 0, which is not the -1 expected for silence, so the function has to write the
        // value even when there is no voice.
        int32_t voice = 0;
        EXPECT_EQ(NewUnitsReportText(counts, &voice), c.text) << c.text;
        // The voice depends on the number of units, not of types: 2, 3 and 1 make 6 and take the
        // plural voice, while a single tank takes the other.
        const int32_t expected = !c.voiced ? -1 : total > 1 ? kNewUnitsVoice : kNewUnitVoice;
        EXPECT_EQ(voice, expected) << c.text;
    }
}

TEST_F(TurnReports, TheReportIsALoggedPopup) {
    gTurnNumber = 5;
    int16_t counts[kUnitTypeCount] = {};
    counts[kTank] = 1;
    // SetUp chose turn-based play, so the sentence carries the turn line. It must be logged
    // exactly once and also be on show as a popup.
    ReportNewUnits(counts);
    ASSERT_EQ(LoggedTexts().size(), 1u);
    EXPECT_EQ(LoggedTexts()[0], "Begin turn 5.\n" + capitalised("a new " + singular(kTank)) + " is available this turn.");
    EXPECT_TRUE(gMessagePopupShown);
}

/** The main view shows the squares round (5, 5), or squares away from it. */
void showSquares(bool aroundFive) {
    // The unit under test stands at (5, 5). The range 0 to 15 includes it and 10 to 15 does not.
    gMainView.squareLeft = gMainView.squareTop = aroundFive ? 0 : 10;
    gMainView.squareRight = gMainView.squareBottom = 15;
}

/** A Light Units Plant of red with a scout at the head of its list, building at the rate. */
UNITINFO* builder(UNITINFO* unit, int16_t rate) {
    BuildListEntry entry{kScout, 0};
    unit->build_list.append(&entry);
    unit->build_rate = rate;
    unit->build_time = 100;
    // A builder already at work, so any change after the budget is shared out is the work of
    // ApportionTurnBudget.
    unit->orders = ORDER_BUILD;
    unit->state = STATE_WORKING;
    return unit;
}

TEST_F(TurnReports, TheBudgetServesMobileUnitsFirstAndStopsABuilderItCannotPay) {
    // A large need stops its builder; a later, smaller one is still served.
    UNITINFO* big = builder(place(kKitFactory, kKitRed, 2, 2), 4);
    UNITINFO* small = builder(place(kKitFactory, kKitRed, 6, 2), 1);
    UNITINFO* mobile = builder(place(kConstructor, kKitRed, 10, 10), 2);
    const int32_t bigNeed = big->getBuildCostPerTurn(), smallNeed = small->getBuildCostPerTurn();
    const int32_t mobileNeed = mobile->getBuildCostPerTurn();
    // With a need of zero the ratio below would hold for any rate, and no builder could run short.
    ASSERT_GT(smallNeed, 0);
    ASSERT_EQ(bigNeed, smallNeed * 12) << "rate 4 costs twelve times rate 1";
    ASSERT_EQ(mobileNeed, GetBuildCostPerTurn(kConstructor, kScout, 1) * 4) << "rate 2 costs four times";
    Complex* complex = TeamComplex(kKitRed);
    ASSERT_NE(complex, nullptr);
    // Storage is kept in finer units than the needs, hence the factor. The stock covers the mobile
    // unit and the small plant exactly. After the mobile unit is paid, one small need is left; the
    // big plant wants twelve of those and is stopped without taking anything, and the small one
    // uses up the rest.
    complex->material.storage = (mobileNeed + smallNeed) * ResourceLedger::kStorageUnit;
    gPlayMode = kPlayTurnBased;
    ApportionTurnBudget(kKitRed);
    EXPECT_EQ(mobile->orders, ORDER_BUILD) << "mobile units are served first";
    EXPECT_EQ(mobile->state, STATE_WORKING);
    EXPECT_EQ(big->orders, ORDER_BUILD_WAITING);
    EXPECT_EQ(big->state, STATE_READY);
    // A stopped builder shows its base image and a paid one the image after it.
    EXPECT_EQ(big->image_index, big->image_base);
    EXPECT_EQ(small->orders, ORDER_BUILD);
    EXPECT_EQ(small->image_index, small->image_base + 1);
    // A builder with an empty list needs nothing; real time shares out nothing.
    small->build_list = SmartArray(1, sizeof(BuildListEntry));
    complex->material.storage = 0;
    ApportionTurnBudget(kKitRed);
    EXPECT_EQ(small->orders, ORDER_BUILD);
    EXPECT_EQ(mobile->orders, ORDER_BUILD_WAITING);
    gPlayMode = kPlayRealTime;
    // Plenty of material, so the mobile unit would be paid if the sharing ran. It stays waiting
    // because real time skips it.
    complex->material.storage = 1000 * ResourceLedger::kStorageUnit;
    ApportionTurnBudget(kKitRed);
    EXPECT_EQ(mobile->orders, ORDER_BUILD_WAITING);
}

TEST_F(TurnReports, AlertsLogTagAndVoiceByKind) {
    struct Case {
        int kind;
        bool onScreen;
        // Chooses between two texts of the same kind: an attacked unit with no hits left is
        // reported as destroyed.
        bool hasHits;
        const char* pattern;
        int32_t voice;  ///< -1 none
        bool tagged;
    };
    // Radar and attack alerts speak only when the unit is off the screen; a capture or an attempt
    // to disable is voiced even in view. A unit destroyed off the screen is the one row without a
    // tag, and its text does not offer F1.
    const Case cases[] = {
        {kAlertInRadarRange, false, true, "Enemy %s in radar range. Press F1.", 2088, true},
        {kAlertInRadarRange, true, true, "Enemy %s in radar range. Press F1.", -1, true},
        {kAlertAttacked, false, true, "%s under attack! Press F1.", 2085, true},
        {kAlertAttacked, true, true, "%s under attack! Press F1.", -1, true},
        {kAlertAttacked, false, false, "%s has been destroyed!", 2086, false},
        {kAlertAttacked, true, false, "%s has been destroyed! Press F1.", -1, true},
        {kAlertCaptured, true, true, "%s has been captured! Press F1.", 2078, true},
        {kAlertDisabled, false, true, "%s has been disabled! Press F1.", 2080, true},
        {kAlertDisableTried, true, true, "Attempt to disable %s! Press F1.", 2073, true},
    };
    for (const Case& c : cases) {
        // Each row starts with no earlier alert, log or queued voice. The radar silence would
        // otherwise carry over from the first row to the second.
        ResetUnitAlerts();
        ClearShownMessages();
        gSoundManager.stopAll();
        UNITINFO* tank = place(kTank, kKitRed, 5, 5);
        if (!c.hasHits) tank->hits = 0;
        showSquares(c.onScreen);
        ShowUnitAlert(tank, c.kind);
        char text[128];
        std::snprintf(text, sizeof text, c.pattern, gUnitTypes[kTank].singularName);
        ASSERT_EQ(LoggedTexts().size(), 1u) << text;
        EXPECT_EQ(LoggedTexts()[0], text);
        EXPECT_TRUE(LoggedAbout(tank)) << text;
        EXPECT_EQ(queuedVoices(), c.voice < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.voice}) << text;
        EXPECT_EQ(gUnitAlertTag.unit.get() == tank, c.tagged) << text;
        // With no tag the unit is null and x is -1; otherwise x is the tank's own position.
        EXPECT_EQ(gUnitAlertTag.x, c.tagged ? tank->x : -1) << text;
        // The next row puts a new tank on the same square, so this one has to go first.
        remove(tank);
    }
}

TEST_F(TurnReports, RadarAlertsWithinFiveSecondsAreSilent) {
    UNITINFO* tank = place(kTank, kKitGreen, 5, 5);
    showSquares(false);
    ShowUnitAlert(tank, kAlertInRadarRange);
    EXPECT_EQ(queuedVoices(), std::vector<int32_t>{2088});
    // Milliseconds since the previous alert, not since the first. After 4999 the alert is silent;
    // 5001 more bring the clock to 10000 after the first, and the voice returns.
    const struct {
        uint32_t after;
        bool voiced;
    } steps[] = {{4999, false}, {5001, true}};
    for (const auto& step : steps) {
        // Takes the earlier voice out of the queue, so that anything found there comes from the
        // alert below.
        gSoundManager.stopAll();
        sysClockAdvance(step.after);
        ShowUnitAlert(tank, kAlertInRadarRange);
        EXPECT_EQ(!queuedVoices().empty(), step.voiced) << step.after;
    }
    // One alert before the loop and two in it: the silence concerns the voice and not the log.
    EXPECT_EQ(LoggedTexts().size(), 3u) << "every alert is logged";
}

}  // namespace
