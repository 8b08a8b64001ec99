// The typed command line: its keys, the code words by game kind (accepted, refused, refused
// with the penalty) and what each accepted word does to the local team's units.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/settingstable.h"
#include "platform/sysmsgbox.h"
#include "session/game/gametick.h"
#include "session/screen/typedcommand.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/turnkit.h"
#include "ui/messagebox.h"
#include "world/neighbours.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

// Static, so it outlives each test; SetUp empties it before recordBox is hooked in, and tests read
// it to see which message boxes came up.
std::vector<std::string> gBoxes;
void recordBox(const char*, const char* text) { gBoxes.push_back(text); }

class TypedCommand : public TurnKit {
protected:
    void SetUp() override {
        TurnKit::SetUp();
        // Team 0 is the local human and team 1 the computer, the single-player setup in which code
        // words are accepted. Tests that need another kind of game call setKinds again.
        setKinds({kTeamLocalHuman, kTeamComputer});
        gRemotePlay = 0;
        ResetTypedCommand();
        ResetFakeGameScreen();
        gFakeSelectedUnits.clear();
        gBoxes.clear();
        sysSetMessageBoxHook(recordBox);
    }
    void TearDown() override {
        // The hook is removed first, so nothing that the rest of the clean-up does can add to
        // gBoxes.
        sysSetMessageBoxHook(nullptr);
        ResetTypedCommand();
        gRemotePlay = 0;
        gSelectedUnit.release();
        HideMessagePopup();
        TurnKit::TearDown();
    }
    /** Opens the line with the "[" key, types the rest of the line and presses Enter. */
    static void type(const std::string& line) {
        // Opening the line already puts "[" into it, so the loop skips the first character of the
        // argument: "[grudko]" sends the seven keys "grudko]" and then Enter. The final check
        // holds for accepted, refused and unknown words alike, because Enter empties the line in
        // each case.
        OpenTypedCommand();
        for (char c : line.substr(1)) EXPECT_TRUE(HandleTypedKey(uint8_t(c))) << c;
        EXPECT_TRUE(HandleTypedKey(13));
        EXPECT_EQ(gTypedCommandLine.length(), 0);
    }
    /** The first type of the storage kind. */
    static int32_t typeStoring(int32_t kind) {
        for (int32_t type = 0; type < kUnitTypeCount; ++type)
            if (gUnitTypes[type].storageKind == kind) return type;
        // No type has this storage kind. The caller must test for -1 before using the result as an
        // index into gUnitTypes.
        return -1;
    }
};

// Each row sets up one kind of game, types the same word and checks the flag, the message and the
// penalty together. Both network modes without turns refuse with the short message and no penalty,
// while a turn-based network game is punished like hot seat and campaign.
TEST_F(TypedCommand, ACodeWordIsAcceptedOnlyInASinglePlayerGame) {
    const std::string penalty = "Cheater!  Prepare to pay the price.";
    const struct {
        const char* game;
        std::vector<int> kinds;
        int remote;
        uint8_t playMode;
        int fileType;
        std::string message;  ///< "" accepted
        bool penalised;
    } cases[] = {
        {"single", {kTeamLocalHuman, kTeamComputer}, 0, kPlayTurnBased, 0, "", false},
        {"hot seat", {kTeamComputer, kTeamLocalHuman, kTeamLocalHuman}, 0, kPlayTurnBased, 0, penalty, true},
        {"campaign", {kTeamLocalHuman, kTeamComputer}, 0, kPlayTurnBased, 2, penalty, true},
        {"turn-based network", {kTeamLocalHuman, kTeamRemoteHuman}, 1, kPlayTurnBased, 0, penalty, true},
        {"simultaneous network", {kTeamLocalHuman, kTeamRemoteHuman}, 1, kPlaySimultaneous, 0, "Cheater!", false},
        {"real-time network", {kTeamLocalHuman, kTeamRemoteHuman}, 1, kPlayRealTime, 0, "Cheater!", false},
    };
    for (const auto& c : cases) {
        setKinds(c.kinds);
        // In the hot seat row the computer comes first, so the local team is 1. That row shows
        // that the penalty goes to the local team and not simply to team 0.
        gLocalTeam = c.kinds[0] == kTeamLocalHuman ? 0 : 1;
        gRemotePlay = c.remote;
        gPlayMode = c.playMode;
        gSettings.setInt(kSettingGameFileType, c.fileType);
        // Rows share the globals. The first one leaves gRevealAll at 1 and the later ones expect
        // 0, so the state must be cleared before every row.
        ResetTypedCommand();
        gBoxes.clear();
        type("[grudko]");  // upper-cased as typed
        EXPECT_EQ(gRevealAll, c.message.empty() ? 1 : 0) << c.game;
        EXPECT_EQ(gBoxes, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
            << c.game;
        EXPECT_EQ(gCheatPenalty, c.penalised ? 1 : 0) << c.game;
        if (c.penalised) {
            EXPECT_EQ(gCheatPenaltyTeam, gLocalTeam) << c.game;
        }
    }
    gRemotePlay = 0;
}

// A return of true means that the line used the key, even if no character was added. False means
// that the key is left for others, either because no line is open or because the code lies outside
// the byte range, like 256 and -1.
TEST_F(TypedCommand, TheLineTakesKeysOnlyWhileOpenAndNeverPassesThirtyCharacters) {
    EXPECT_FALSE(HandleTypedKey('A')) << "no line open";
    OpenTypedCommand();
    EXPECT_FALSE(HandleTypedKey(256));
    EXPECT_FALSE(HandleTypedKey(-1));
    EXPECT_TRUE(HandleTypedKey(27));
    EXPECT_TRUE(HandleTypedKey(1));
    EXPECT_STREQ(gTypedCommandLine.text(), "[") << "Esc and other control codes add nothing";
    EXPECT_TRUE(HandleTypedKey('x'));
    EXPECT_TRUE(HandleTypedKey('y'));
    // Code 8 is Backspace: it takes the Y off again and leaves "[X", two characters.
    EXPECT_TRUE(HandleTypedKey(8));
    EXPECT_STREQ(gTypedCommandLine.text(), "[X");
    EXPECT_EQ(MessagePopupLines(), std::vector<std::string>{"[X"}) << "the line is shown as typed";
    // Counting starts at 2 for the "[X" already there, so the loop fills the line exactly to its
    // maximum. The next key is the one too many: it is used, but it empties and closes the line,
    // and a further key is refused.
    for (int key = 2; key < kTypedCommandMaxLength; ++key) EXPECT_TRUE(HandleTypedKey('q'));
    EXPECT_EQ(gTypedCommandLine.length(), kTypedCommandMaxLength);
    EXPECT_TRUE(HandleTypedKey('q')) << "the 30th key after \"[\" is used";
    EXPECT_EQ(gTypedCommandLine.length(), 0) << "and clears the line";
    EXPECT_FALSE(HandleTypedKey('q'));
}

TEST_F(TypedCommand, AnUnknownWordClearsTheLineSilently) {
    type("[hello]");
    // Without the closing bracket even a known word counts as unknown, so no flag changes and no
    // box appears.
    type("[GRUDKO");
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_EQ(gRevealAll, 0);
    EXPECT_FALSE(gMessagePopupShown) << "Enter hides the line's popup";
}

TEST_F(TypedCommand, TheRevealWordsToggleTheirFlags) {
    type("[GRUDKO]");
    EXPECT_EQ(gRevealAll, 1);
    // Typing the same word a second time switches the flag back off, and the mixed case shows that
    // letter case does not matter.
    type("[Grudko]");
    EXPECT_EQ(gRevealAll, 0);
    type("[plohvirta]");
    EXPECT_EQ(gShowAllDeposits, 1);
    EXPECT_EQ(CountFakePartsCalls("toggle 11 1"), 1) << "the Survey display is switched on";
    ResetTypedCommand();
    EXPECT_EQ(gShowAllDeposits, 0);
}

TEST_F(TypedCommand, FullStoresFillTheLocalTeamsMaterialAndGoldStores) {
    // No type of the table stores gold: one is made to, with a capacity.
    const int32_t material = typeStoring(kStorageMaterial), gold = kPowerPlant;
    ASSERT_GE(material, 0);
    gUnitTypes[gold].storageKind = 2;
    // The capacity is written into the red team's own values, which the later check reads back.
    // The gold store should therefore end at 40.
    GetUnitValues(gTeams[kKitRed], gold)->storage = 40;
    UNITINFO* ours[] = {place(material, kKitRed, 2, 2), place(gold, kKitRed, 6, 6)};
    UNITINFO* theirs = place(material, kKitGreen, 10, 10);
    UNITINFO* tank = place(kTank, kKitRed, 2, 10);
    // Every store starts empty, so any amount found later came from the code word. The green store
    // and the red tank are the controls that must stay at 0.
    for (UNITINFO* u : {ours[0], ours[1], theirs, tank}) u->storage = 0;
    gSelectedUnit = tank;
    tank->targeting_mode = 1;  // selecting a unit disarms its action: the mark of a new selection
    type("[KWEDNOFULA]");
    for (UNITINFO* u : ours) {
        const int16_t capacity = GetUnitValues(gTeams[kKitRed], u->unit_type)->storage;
        // Guards against an empty proof: with a capacity of 0 the next check would pass without
        // anything having been filled.
        EXPECT_GT(capacity, 0) << u->unit_type;
        EXPECT_EQ(u->storage, capacity) << u->unit_type;
    }
    EXPECT_EQ(theirs->storage, 0);
    EXPECT_EQ(tank->storage, 0);
    EXPECT_EQ(gSelectedUnit.as<UNITINFO>(), tank);
    EXPECT_EQ(tank->targeting_mode, 0) << "selected again for the panel";
}

TEST_F(TypedCommand, TheStrongerUnitWordDoublesTheValuesBelowTwiceTheTeams) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    // A copy, not a reference, so that the last check can still notice if the word changed the
    // team's shared values instead of the unit's own.
    const UnitValues team = *GetUnitValues(gTeams[kKitRed], kTank);
    tank->hits = 1;
    tank->armor = 0;
    gSelectedUnit = tank;
    tank->targeting_mode = 1;  // selecting a unit disarms its action: the mark of a new selection
    type("[ZORBLIMP]");
    const auto* values = tank->base_values.as<UnitValues>();
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->attack, 2 * team.attack);
    EXPECT_EQ(values->armor, 2 * team.armor);
    EXPECT_EQ(values->hits, 2 * team.hits);
    EXPECT_EQ(values->speed, 2 * team.speed);
    EXPECT_EQ(values->shields, team.shields) << "shields stay";
    EXPECT_EQ(tank->armor, values->armor);
    EXPECT_EQ(tank->max_hits, values->hits);
    // Current hits are refilled from 1 to the new maximum but stop at 255: a maximum of 300 would
    // give 255, one of 48 gives 48.
    EXPECT_EQ(tank->hits, std::min<int>(tank->max_hits, 255));
    EXPECT_EQ(tank->targeting_mode, 0) << "selected again for the panel";
    EXPECT_EQ(GetUnitValues(gTeams[kKitRed], kTank)->attack, team.attack) << "the team's values stay";
}

TEST_F(TypedCommand, AUnitAtTwiceTheValuesOnlyGetsItsArmorBack) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    const UnitValues& team = *GetUnitValues(gTeams[kKitRed], kTank);
    auto* strong = new UnitValues(team);
    // These seven fields are set to exactly twice the team's, so none is left below the limit for
    // the word to raise. Shields are left out because the word does not double them.
    for (int16_t UnitValues::*field : {&UnitValues::attack, &UnitValues::armor, &UnitValues::hits, &UnitValues::scan,
                                       &UnitValues::range, &UnitValues::speed, &UnitValues::rounds})
        strong->*field = int16_t(2 * (team.*field));
    tank->base_values = SmartPointer(strong);
    // The attributes are recalculated from the new values before attack and max_hits are noted, so
    // the later comparison starts from the strengthened unit.
    tank->updateAttributes(0);
    tank->hits = 3;
    tank->armor = 1;
    const int16_t attack = tank->attack, maxHits = tank->max_hits;
    gSelectedUnit = tank;
    tank->targeting_mode = 1;
    type("[ZORBLIMP]");
    // Comparing the pointers shows that the unit keeps the same values object and was not given a
    // fresh copy. Only armor goes back up, from 1 to the full value, while hits stay at 3.
    EXPECT_EQ(tank->base_values.as<UnitValues>(), strong);
    EXPECT_EQ(tank->armor, strong->armor);
    EXPECT_EQ(tank->hits, 3);
    EXPECT_EQ(tank->attack, attack);
    EXPECT_EQ(tank->max_hits, maxHits);
    EXPECT_EQ(tank->targeting_mode, 1) << "not selected again";
}

}  // namespace
