#include "world/reactions.h"

#include "core/settings.h"
#include "world/gamestate.h"
#include "multiplayer/gamemessage.h"
#include "tests/support/recordingnet.h"
#include "tests/fakes/ui_fake.h"
#include "tests/world/reactionkit.h"
#include "world/orderhandlers.h"
#include "world/teams.h"
#include "world/unitlists.h"
#include "tests/world/messagekit.h"

namespace {

class ReactionFire : public ReactionKit {};

}  // namespace

TEST_F(ReactionFire, ReactsByRangeShotsSettingAndTeam) {
    const struct {
        const char* what;
        int16_t moverX;       // the gun stands at (4, 4) with range 5
        uint8_t moverTeam;
        uint8_t shots;
        int32_t autoFire;
        bool reacts;
    } cases[] = {
        {"in range", 8, kKitRed, 1, 1, true},
        {"at the edge of range", 9, kKitRed, 1, 1, true},
        {"out of range", 10, kKitRed, 1, 1, false},
        {"no shots left", 8, kKitRed, 0, 1, false},
        {"reaction off", 8, kKitRed, 1, 0, false},
        {"own team", 8, kKitGreen, 1, 1, false},
    };
    for (const auto& c : cases) {
        UNITINFO* gun = armed(kTank, kKitGreen, 4, 4, c.autoFire);
        gun->shots = c.shots;
        UNITINFO* mover = armed(kTank, c.moverTeam, c.moverX, 4);
        NoteReactionMover(mover);
        RunReactionCheck();
        EXPECT_EQ(gun->orders, c.reacts ? ORDER_FIRE : ORDER_AWAIT) << c.what;
        EXPECT_EQ(gun->fire_target.get(), c.reacts ? mover : nullptr) << c.what;
        if (c.reacts) {
            EXPECT_EQ(gun->MoveTo_grid_x, c.moverX) << c.what;
            EXPECT_EQ(gun->MoveTo_grid_y, 4) << c.what;
        }
        remove(gun);
        remove(mover);
        for (IndexedList& movers : gReactionMovers) movers.clear();
    }
}

TEST_F(ReactionFire, ALocalReactorIsReported) {
    UNITINFO* gun = armed(kTank, kKitRed, 4, 4);
    UNITINFO* mover = armed(kTank, kKitGreen, 6, 5);
    NoteReactionMover(mover);
    RunReactionCheck();
    EXPECT_EQ(gun->orders, ORDER_FIRE);
    ASSERT_EQ(LoggedTexts().size(), 1u);
    EXPECT_EQ(LoggedTexts()[0], "Tank at [5,5] reacting to enemy Tank at [7,6].");
}

TEST_F(ReactionFire, NothingIsNotedWhileFireIsDisabled) {
    setSetting(kSettingDisableFire, 1);
    UNITINFO* mover = armed(kTank, kKitRed, 6, 4);
    NoteReactionMover(mover);
    EXPECT_EQ(gReactionMovers[kKitRed].count(), 0);
    EXPECT_EQ(gReactionPending, 0);
}

TEST_F(ReactionFire, AMoverIsNotedOnceAtTheFront) {
    UNITINFO* first = armed(kTank, kKitRed, 6, 4);
    UNITINFO* second = armed(kTank, kKitRed, 7, 4);
    NoteReactionMover(first);
    NoteReactionMover(second);
    NoteReactionMover(first);
    EXPECT_EQ(gReactionMovers[kKitRed].count(), 2);
    EXPECT_EQ(gReactionMovers[kKitRed].headItem(), second);
    EXPECT_EQ(gReactionPending, 1);
}

TEST_F(ReactionFire, AMoverItsEnemiesCannotSeeDrawsNothing) {
    UNITINFO* gun = armed(kTank, kKitGreen, 4, 4);
    UNITINFO* mover = armed(kTank, kKitRed, 6, 4);
    mover->visible_to[kKitGreen] = 0;
    NoteReactionMover(mover);
    RunReactionCheck();
    EXPECT_EQ(gun->orders, ORDER_AWAIT);
}

TEST_F(ReactionFire, TurnBasedPlayReactsOneAtATime) {
    UNITINFO* first = armed(kTank, kKitGreen, 4, 4);
    UNITINFO* second = armed(kTank, kKitGreen, 4, 6);
    UNITINFO* mover = armed(kTank, kKitRed, 7, 5);
    NoteReactionMover(mover);
    RunReactionCheck();
    // The mobile list holds the later unit first.
    EXPECT_EQ(second->orders, ORDER_FIRE);
    EXPECT_EQ(first->orders, ORDER_AWAIT);
    RunReactionCheck();
    EXPECT_EQ(first->orders, ORDER_FIRE);
    EXPECT_EQ(first->fire_target.get(), mover);
}

TEST_F(ReactionFire, ReactionsWaitWhileAShotIsInProgress) {
    UNITINFO* gun = armed(kTank, kKitGreen, 4, 4);
    UNITINFO* shooter = armed(kTank, kKitGreen, 1, 1);
    shooter->orders = ORDER_FIRE;
    shooter->state = STATE_AIMED;  // fires in this step: the check waits
    UNITINFO* mover = armed(kTank, kKitRed, 6, 4);
    NoteReactionMover(mover);
    pass();
    EXPECT_EQ(gun->orders, ORDER_AWAIT);
    shooter->orders = ORDER_AWAIT;
    shooter->state = STATE_READY;
    pass();
    EXPECT_EQ(gun->orders, ORDER_FIRE);
}

TEST_F(ReactionFire, RealTimePlayChecksEveryTeamInOneStep) {
    gPlayMode = kPlayRealTime;
    UNITINFO* red = armed(kTank, kKitRed, 4, 4, 2);
    UNITINFO* green = armed(kTank, kKitGreen, 7, 4, 2);
    NoteReactionMover(red);
    NoteReactionMover(green);
    RunReactionCheck();
    EXPECT_EQ(red->orders, ORDER_FIRE);
    EXPECT_EQ(green->orders, ORDER_FIRE);
}

TEST_F(ReactionFire, AnAdvancingHumanUnitPursuesBeyondRange) {
    UNITINFO* hunter = armed(kTank, kKitRed, 2, 4, 1);
    hunter->auto_move = 2;  // advance
    UNITINFO* mover = armed(kTank, kKitGreen, 10, 4);  // 8 squares: beyond 5, within 5 + 4
    NoteReactionMover(mover);
    RunReactionCheck();
    EXPECT_EQ(hunter->orders, ORDER_PURSUE);
    EXPECT_EQ(hunter->pursuit_target.get(), mover);
    EXPECT_TRUE(LoggedTexts().empty());  // a pursuit is no shot
}

TEST_F(ReactionFire, AnInfiltratorStealingReactsOnlyBeside) {
    for (const auto& [x, reacts] : {std::pair<int16_t, bool>{5, true}, {6, false}}) {
        UNITINFO* spy = armed(kInfiltrator, kKitGreen, 4, 4, 4);
        spy->attack = 1;
        UNITINFO* mover = armed(kTank, kKitRed, x, 4);
        NoteReactionMover(mover);
        RunReactionCheck();
        EXPECT_EQ(spy->orders, reacts ? ORDER_STEAL : ORDER_AWAIT) << x;
        remove(spy);
        remove(mover);
        for (IndexedList& movers : gReactionMovers) movers.clear();
    }
}

TEST_F(ReactionFire, AFullRoundWithoutReactionEndsIt) {
    UNITINFO* mover = armed(kTank, kKitRed, 6, 4);
    mover->delayed_reaction = 1;
    NoteReactionMover(mover);
    RunReactionCheck();
    EXPECT_EQ(gReactionMovers[kKitRed].count(), 0);
    EXPECT_EQ(mover->delayed_reaction, 0);
    EXPECT_EQ(gReactionPending, 0);
}

TEST_F(ReactionFire, ARoundWhileAUnitStillFiresKeepsTheMovers) {
    UNITINFO* shooter = armed(kTank, kKitGreen, 1, 1);
    shooter->orders = ORDER_FIRE;
    shooter->state = STATE_FIRE_QUEUED;
    UNITINFO* mover = armed(kTank, kKitRed, 12, 12);
    mover->delayed_reaction = 1;
    NoteReactionMover(mover);
    RunReactionCheck();
    EXPECT_EQ(gReactionMovers[kKitRed].count(), 1);
    EXPECT_EQ(mover->delayed_reaction, 1);
}

namespace {

/** One machine of a network game in which red plays here and green elsewhere: green moves
 *  twice past two red guns, the tokens of green's machine come back each time; gives the
 *  tokens sent and the guns' orders after each exchange. */
std::vector<std::string> playTokenExchange() {
    gTeams[kKitGreen].kind = kTeamRemoteHuman;
    gRemotePlay = 1;
    gReactionTeam = 0;
    gReactionTokenCount = 0;
    gReactionPending = 0;
    RecordingNetScope recorded;
    std::vector<std::string> record;
    SmartPointer first = CreateUnit(kTank, kKitRed, 4, 4, 0, 0, false);
    SmartPointer second = CreateUnit(kTank, kKitRed, 4, 6, 0, 0, false);
    SmartPointer mover = CreateUnit(kTank, kKitGreen, 7, 5, 0, 0, false);
    for (UNITINFO* unit : {first.as<UNITINFO>(), second.as<UNITINFO>(), mover.as<UNITINFO>()}) {
        unit->shots = 1;
        unit->auto_fire = 1;
        for (uint8_t& seen : unit->visible_to) seen = 1;
    }
    const auto note = [&](const char* what) {
        record.push_back(std::string(what) + ": first " + std::to_string(first.as<UNITINFO>()->orders) + " second " +
                         std::to_string(second.as<UNITINFO>()->orders) + " team " + std::to_string(gReactionTeam));
    };
    NoteReactionMover(mover.as<UNITINFO>());
    RunReactionCheck();
    note("lap 1");
    ReceiveReactionToken(kKitRed, false, gReactionTokenCount + 1);
    ReceiveReactionToken(kKitGreen, true, gReactionTokenCount);  // stale: only the fired flag counts
    note("back 1");
    RunReactionCheck();
    note("lap 2");
    // Each token as "token <team> <fired> <count>".
    for (const RecordingNet::Message& m : recorded.net.sent) {
        if (m.type() == kMsgTurnToken)
            record.push_back("token " + std::to_string(m.id()) + " " + std::to_string(m.u8(0)) + " " +
                             std::to_string(m.i32(1)));
    }
    for (SmartPointer* unit : {&first, &second, &mover}) TakeUnitOffMap(unit->as<UNITINFO>());
    for (IndexedList& movers : gReactionMovers) movers.clear();
    return record;
}

}  // namespace

TEST_F(ReactionFire, TheTokenPassesInAFixedOrderAndRepeatsOnAnotherWorld) {
    const std::vector<std::string> here = playTokenExchange();
    const std::vector<std::string> expected = {
        "lap 1: first 0 second 3 team 1",  // red reacts once, then the token goes to green
        "back 1: first 0 second 3 team 0",
        "lap 2: first 3 second 3 team 1",
        "token 1 1 1",
        "token 1 1 3",
    };
    EXPECT_EQ(here, expected);
    // A second world fed the same moves passes the same tokens in the same order.
    EXPECT_EQ(playTokenExchange(), here);
}

TEST_F(ReactionFire, MoversStayUntilALapFindsNothingNew) {
    // Green plays elsewhere; no red unit can react. A lap that starts with a mover noted
    // since the last token keeps the movers; the next lap with nothing new ends the round.
    gTeams[kKitGreen].kind = kTeamRemoteHuman;
    UNITINFO* mover = armed(kTank, kKitGreen, 12, 12);
    UNITINFO* resting = armed(kTank, kKitRed, 2, 2);
    resting->delayed_reaction = 1;
    NoteReactionMover(mover);
    RunReactionCheck();
    EXPECT_EQ(gReactionMovers[kKitGreen].count(), 1);
    EXPECT_EQ(resting->delayed_reaction, 1);
    EXPECT_EQ(gReactionPending, 0);

    ReceiveReactionToken(kKitRed, false, gReactionTokenCount + 1);
    NoteReactionMover(mover);  // moved again before this lap: the movers stay
    RunReactionCheck();
    EXPECT_EQ(gReactionMovers[kKitGreen].count(), 1);

    ReceiveReactionToken(kKitRed, false, gReactionTokenCount + 1);
    RunReactionCheck();
    EXPECT_EQ(gReactionMovers[kKitGreen].count(), 0);
    EXPECT_EQ(resting->delayed_reaction, 0);
}

TEST_F(ReactionFire, AReceivedTokenNamingNoTeamIsIgnored) {
    ReceiveReactionToken(9, false, 5);
    EXPECT_EQ(gReactionTeam, 0);
    EXPECT_EQ(gReactionTokenCount, 0);
    ReceiveReactionToken(2, true, 5);
    EXPECT_EQ(gReactionTeam, 2);
    EXPECT_EQ(gReactionTokenCount, 5);
    EXPECT_EQ(gReactionPending, 1);
}

namespace {

/** One machine of a two-machine game as the reaction check sees it: the team it plays
 *  (the other is remote there), its token and pending flag, and the tokens it was sent. */
struct TokenMachine {
    uint8_t plays = 0;
    int16_t team = 0;
    int32_t count = 0;
    uint8_t pending = 0;
    std::vector<RecordingNet::Message> inbox;
};

/** Makes the world the machine's: the teams' kinds, its token, its movers (both tanks move
 *  on every machine, so both are noted afresh). */
void enter(const TokenMachine& m, UNITINFO* red, UNITINFO* green) {
    gTeams[kKitRed].kind = m.plays == kKitRed ? kTeamLocalHuman : kTeamRemoteHuman;
    gTeams[kKitGreen].kind = m.plays == kKitGreen ? kTeamLocalHuman : kTeamRemoteHuman;
    gLocalTeam = m.plays;
    gReactionTeam = m.team;
    gReactionTokenCount = m.count;
    gReactionPending = m.pending;
    for (IndexedList& movers : gReactionMovers) movers.clear();
    if (red && green) {
        NoteReactionMover(red);
        NoteReactionMover(green);
        gReactionPending = m.pending;
    }
}

void leave(TokenMachine& m) {
    m.team = gReactionTeam;
    m.count = gReactionTokenCount;
    m.pending = gReactionPending;
}

}  // namespace

// Two machines (red here, green there) step at the same moment, each with movers to check,
// and only then receive what the other sent, as over a network. The token is one: only the
// machine whose team it names passes it on (the other waits), so no two tokens of one count
// cross, and after each exchange both name the same holder and count.
TEST_F(ReactionFire, TwoMachinesSteppingAtOnceNeverHandOnTwoTokens) {
    gRemotePlay = 1;
    const uint8_t savedLocal = gLocalTeam;
    // Far apart: nobody reacts, the token only goes round.
    UNITINFO* red = armed(kTank, kKitRed, 2, 2);
    UNITINFO* green = armed(kTank, kKitGreen, 14, 14);
    TokenMachine machines[2];
    machines[0].plays = kKitRed;
    machines[1].plays = kKitGreen;
    RecordingNetScope recorded;
    int32_t lastCount = 0;
    for (int step = 0; step < 8; ++step) {
        SCOPED_TRACE(step);
        int passed = 0;
        for (int i = 0; i < 2; ++i) {
            const size_t before = recorded.net.sent.size();
            enter(machines[i], red, green);
            RunReactionCheck();
            leave(machines[i]);
            for (size_t k = before; k < recorded.net.sent.size(); ++k) {
                const RecordingNet::Message& m = recorded.net.sent[k];
                if (m.type() != kMsgTurnToken) continue;
                ++passed;
                EXPECT_GT(m.i32(1), lastCount) << "each token has a count of its own";
                lastCount = m.i32(1);
                machines[1 - i].inbox.push_back(m);
            }
        }
        EXPECT_EQ(passed, 1) << "one machine held the token and passed it on";
        for (TokenMachine& m : machines) {
            enter(m, nullptr, nullptr);
            for (const RecordingNet::Message& t : m.inbox) ReceiveReactionToken(t.id(), t.u8(0) != 0, t.i32(1));
            m.inbox.clear();
            leave(m);
        }
        EXPECT_EQ(machines[0].team, machines[1].team);
        EXPECT_EQ(machines[0].count, machines[1].count);
    }
    EXPECT_GE(lastCount, 8);
    gLocalTeam = savedLocal;
}

// While the token is at another machine nothing is checked here: a red gun in reach of a
// green mover waits, the movers and the pending flag stay; once the token comes back the
// gun reacts.
TEST_F(ReactionFire, TheCheckWaitsWhileTheTokenIsAtAnotherMachine) {
    gRemotePlay = 1;
    gTeams[kKitGreen].kind = kTeamRemoteHuman;
    UNITINFO* gun = armed(kTank, kKitRed, 4, 4);
    UNITINFO* mover = armed(kTank, kKitGreen, 6, 5);
    gReactionTeam = kKitGreen;
    gReactionTokenCount = 4;
    RecordingNetScope recorded;
    NoteReactionMover(mover);
    RunReactionCheck();
    EXPECT_EQ(gun->orders, ORDER_AWAIT);
    EXPECT_EQ(gReactionMovers[kKitGreen].count(), 1);
    EXPECT_EQ(gReactionPending, 1);
    EXPECT_EQ(gReactionTeam, kKitGreen);
    EXPECT_EQ(gReactionTokenCount, 4);
    EXPECT_TRUE(recorded.net.sent.empty());
    ReceiveReactionToken(kKitRed, false, 5);
    RunReactionCheck();
    EXPECT_EQ(gun->orders, ORDER_FIRE);
}
