// Unit voices and music cues: the choice by threat, damage and draw, the row a unit's voice
// class and clan match, and the gates of the three cue triggers.
#include <gtest/gtest.h>

#include "ai/combatmaps.h"
#include "core/localrandom.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "media/soundmanager.h"
#include "media/unitvoices.h"
#include "platform/systime.h"
#include "tests/media/soundkit.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitvalues.h"

namespace {

constexpr uint32_t bit(int n) { return 1u << n; }

/** A seed whose first draw r = rand x 101 / 32768 is below 50 (low) or not. */
uint32_t seedFor(bool low) {
    // Tries seeds from 1 upward; r runs from 0 to 32767 x 101 / 32768 = 100. The test has already
    // used up the draw when a seed is returned, so callers must seed again with it before running
    // the code under test.
    for (uint32_t seed = 1;; ++seed) {
        SeedLocalRandom(seed);
        const int32_t r = LocalRandom() * 101 / kLocalRandomRange;
        if ((r < 50) == low) return seed;
    }
}

// Red, team 0, owns the unit and green, team 1, is the enemy. Tests set threat, hits and clan,
// then read the choice directly or look at what the sound manager has queued, since a request
// stays in the queue until update() runs.
class Voices : public ::testing::Test {
protected:
    void SetUp() override {
        UseTestSoundOutput();
        sysClockAdvance(1);  // the clock moves on from 0, so that stamps of 0 lie in the past
        for (int row : {kSettingDisableMusic, kSettingDisableVoice}) gSettings.setInt(row, 0);
        // Cues are picked at random, so each of the 15 ids gets a stream; they can share one file
        // because only the choice of the cue is tested.
        for (int id = 3212; id <= 3226; ++id) kit.addStream(id, "cue.acm", ConstantSamples(22050, 400));
        ASSERT_TRUE(kit.open());
        gSoundManager.init();
        SetMapSize(32, 32);
        // Green sees every square, so red's unit is detected wherever a threat lies.
        gTeams[0].kind = kTeamLocalHuman;
        gTeams[1].kind = kTeamComputer;
        gTeams[1].sight_counts.assign(32 * 32, 1);
        gCombatMaps[0].reset(0);
        gTeams[0].clan = 0;
        unit.reset(new UNITINFO(38, 0, 90, 0));
        // The unit refers to this object, so a test that changes the full hits through the plain
        // pointer changes them for the unit too.
        values = new UnitValues;
        values->hits = 40;
        unit->base_values = values;
        unit->hits = 40;
        // Position and destination lie on different squares, so a threat can be put on one without
        // touching the other.
        unit->grid_x = 10;
        unit->grid_y = 10;
        unit->MoveTo_grid_x = 20;
        unit->MoveTo_grid_y = 20;
    }
    void TearDown() override {
        SoundShutdown();
        // The cue table is global and keeps the states of cues used by a test; without the reset a
        // later test would have fewer cues to choose from.
        for (CueEntry& c : gCueTable) c.state = kTrackAvailable;
        sysClockSetVirtual(false);
    }
    /** Enemy fire on red's combat maps that makes the square's threat the value: damage v
     *  with weight 1 against a cover of 8 gives v x 8 / 8 for a unit without armor. */
    static void setThreat(int16_t x, int16_t y, int16_t threat) {
        CombatMaps& maps = gCombatMaps[0];
        // Clears the threat of an earlier call, so that one square at most is dangerous.
        maps.reset(0);
        maps.surfaceThreatFromSurface.at(x, y) = {threat, 1};
        maps.antiSurfaceCover.at(x, y) = 8;
    }
    int choiceFor(int16_t threat, int hitsPercent, bool low) {
        setThreat(10, 10, threat);
        // Full hits are 40, so 100, 50 and 10 percent give 40, 20 and 4 hits.
        unit->hits = uint8_t(40 * hitsPercent / 100);
        // Seeded last, so that the first draw inside the selection is the wanted low or high one.
        SeedLocalRandom(seedFor(low));
        return SelectUnitVoice(unit.get(), 0);
    }
    // The sound id of the first voice request in the queue, or -1 for silence; requests of other
    // types, such as cues, are passed over.
    int32_t queuedVoice() const {
        for (const SoundRequest& r : gSoundManager.queue())
            if (r.type == kSoundVoice) return r.soundId;
        return -1;
    }
    SoundKit kit;
    std::unique_ptr<UNITINFO> unit;
    UnitValues* values = nullptr;
};

// One threat and damage level with the choice expected for a draw below 50 and for one of 50 or
// more.
struct ChoiceCase {
    int16_t threat;
    int hitsPercent;
    int whenLow, whenHigh;
};

TEST_F(Voices, TheChoiceFollowsThreatDamageAndTheDraw) {
    // Choice 1 is the normal one, 2 answers threat and 0 heavy damage; in between the draw
    // decides. For example, at threat 12 with 20 of 40 hits a low draw gives 2 and a high one 0.
    const ChoiceCase cases[] = {
        {0, 100, 1, 1},  {0, 50, 1, 0},  {0, 10, 0, 0},  {3, 100, 1, 1},  {3, 50, 1, 0},
        {3, 10, 0, 0},   {6, 100, 1, 2}, {6, 50, 2, 2},  {6, 10, 0, 0},   {12, 100, 2, 2},
        {12, 50, 2, 0},  {12, 10, 0, 0}, {20, 100, 2, 0}, {20, 50, 0, 0}, {20, 10, 0, 0},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "threat " << c.threat << ", hits " << c.hitsPercent << " %");
        EXPECT_EQ(choiceFor(c.threat, c.hitsPercent, true), c.whenLow);
        EXPECT_EQ(choiceFor(c.threat, c.hitsPercent, false), c.whenHigh);
    }
}

TEST_F(Voices, AttackAndMoveEventsAlsoWeighTheDestination) {
    setThreat(20, 20, 20);
    SeedLocalRandom(seedFor(true));
    EXPECT_EQ(SelectUnitVoice(unit.get(), 4), 2) << "threat 20 at the destination";
    // Each selection uses up draws, so the seed is set anew to give both events the same one.
    SeedLocalRandom(seedFor(true));
    EXPECT_EQ(SelectUnitVoice(unit.get(), 0), 1) << "selection looks at the square only";
    // With 0 full hits there is no percentage to work out; the result must match the row for
    // threat 0 and 100 percent.
    values->hits = 0;
    unit->hits = 0;
    SeedLocalRandom(seedFor(true));
    EXPECT_EQ(SelectUnitVoice(unit.get(), 0), 1) << "a type without full hits counts as unhurt";
}

struct RowCase {
    const char* name;
    uint32_t voiceClass;
    uint8_t clan;
    int32_t event;
    int32_t first, last;  ///< the normal choice's range; -1 for silence
};

TEST_F(Voices, TheFirstMatchingRowSpeaks) {
    constexpr uint32_t kPairBits = 0x007F8000;
    const RowCase cases[] = {
        {"role and side", bit(10) | bit(24), 0, 0, 2185, 2186},
        {"the other side's joint row", bit(12) | bit(23), 0, 2, 2261, 2266},
        {"clan rows come first", kPairBits | bit(8) | bit(24), 2, 0, 2219, 2220},
        {"clan 0 falls back to the role", kPairBits | bit(8) | bit(24), 0, 0, 2173, 2174},
        {"clan 9 has no bit", kPairBits | bit(8) | bit(24), 9, 0, 2173, 2174},
        {"one side's lines for every choice", bit(24), 0, 1, 2653, 2662},
        {"no row", bit(11) | bit(23), 0, 6, -1, -1},
        {"class 0 never speaks", 0, 0, 0, -1, -1},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the queue, so that queuedVoice() finds only this case's request.
        gSoundManager.stopAll();
        unit->voice_class = c.voiceClass;
        gTeams[0].clan = c.clan;
        unit->hits = 40;
        SeedLocalRandom(seedFor(true));  // threat 0, unhurt: the normal choice
        PlayUnitVoice(unit.get(), c.event);
        const int32_t id = queuedVoice();
        if (c.first < 0) {
            EXPECT_EQ(id, -1);
        } else {
            // A row offers several lines and one is drawn, so the range is checked and not a
            // single id.
            EXPECT_GE(id, c.first);
            EXPECT_LE(id, c.last);
        }
    }
}

TEST_F(Voices, DamageCuesWaitThirtySecondsAfterAMusicStartAndNeverOverlap) {
    gLastMusicTick = sysTicks();
    unit->hits = 10;  // below half
    PlayCueForUnitDamage(unit.get());
    EXPECT_TRUE(gSoundManager.queue().empty()) << "within 30 s of a track start";
    // Exactly 30 s is enough. With the time gate open, only the music setting can hold back the
    // next call.
    sysClockAdvance(30000);
    gSettings.setInt(kSettingDisableMusic, 1);
    PlayCueForUnitDamage(unit.get());
    EXPECT_TRUE(gSoundManager.queue().empty()) << "music off";
    gSettings.setInt(kSettingDisableMusic, 0);
    PlayCueForUnitDamage(unit.get());
    ASSERT_EQ(gSoundManager.queue().size(), 1u);
    EXPECT_EQ(gCueTable[gSoundManager.currentCue()].group, 0) << "badly hurt";
    // Moves the request from the queue to the cue channel. An empty queue after the next call then
    // means that the playing cue blocked it.
    gSoundManager.update();
    ASSERT_NE(gSoundManager.cueChannel(), nullptr);
    unit->hits = 40;
    PlayCueForUnitDamage(unit.get());
    EXPECT_TRUE(gSoundManager.queue().empty()) << "a cue plays";
    gSoundManager.stopAll();
    // The clock has not moved since the first cue, so playing a cue does not start the 30 s wait
    // again; the same call now succeeds.
    PlayCueForUnitDamage(unit.get());
    EXPECT_EQ(gCueTable[gSoundManager.currentCue()].group, 2);
}

TEST_F(Voices, APursuingGroupOfMoreThanFiveStartsAnActionCue) {
    gLastMusicTick = sysTicks();
    sysClockAdvance(30000);
    SmartList group;
    // Six members, the smallest group that counts as more than five.
    for (int i = 0; i < 6; ++i) group.append(new UNITINFO(38, 0, uint16_t(100 + i), 0));  // the list holds them
    unit->group = &group;
    unit->orders = ORDER_PURSUE;
    PlayCueForUnitState(unit.get());
    EXPECT_TRUE(gSoundManager.queue().empty()) << "no target";
    unit->pursuit_target = new UNITINFO(38, 1, 200, 0);
    PlayCueForUnitState(unit.get());
    ASSERT_EQ(gSoundManager.queue().size(), 1u);
    EXPECT_EQ(gCueTable[gSoundManager.currentCue()].group, 3);
    // The group lives on this function's stack, so the unit has to let go of its target and of the
    // group before the list is emptied and goes away.
    unit->pursuit_target.release();
    unit->group = nullptr;
    group.clear();
}

TEST_F(Voices, TheIdleTestRunsAfterTwoMinutesAndRestampsTheMusicTick) {
    gGameState = kGameStateTurnInPlay;
    gLastMusicTick = sysTicks();
    PlayIdleCue();
    EXPECT_EQ(gLastMusicTick, 1u) << "within 120 s nothing runs";
    // Brings the clock to 120001, so that subtracting 120000 in the loop gives 1 and does not wrap
    // below zero.
    sysClockAdvance(120000);
    int cues = 0;
    for (int i = 0; i < 40; ++i) {
        gSoundManager.stopAll();
        // Stamped two minutes back in each round, as the call restamps it whether or not a cue
        // starts.
        gLastMusicTick = sysTicks() - 120000;
        PlayIdleCue();
        EXPECT_EQ(gLastMusicTick, sysTicks());
        if (!gSoundManager.queue().empty()) {
            ++cues;
            const int32_t group = gCueTable[gSoundManager.currentCue()].group;
            EXPECT_TRUE(group == 1 || group == 2);
        }
    }
    // The draws are not seeded here; with about 20 cues expected in 40 rounds, the wide bounds
    // keep chance from failing the test.
    EXPECT_GT(cues, 5);
    EXPECT_LT(cues, 35) << "about half the tests start a cue";
    gGameState = kGameStateSetup;
    // The unsigned subtraction wraps when the clock is below 200000, but the difference to the
    // current tick is still 200000, well past the two minutes.
    gLastMusicTick = sysTicks() - 200000;
    PlayIdleCue();
    EXPECT_NE(gLastMusicTick, sysTicks()) << "only during a turn";
}

}  // namespace
