// Ratings of the online service: reading account texts, the provisional and Elo rules with
// the worked examples, the reports, the begin and end of a rated game, the host's figures,
// and the account lines the network object sends for them.
#include <gtest/gtest.h>

#include "multiplayer/ratings.h"
#include "multiplayer/remoteplay.h"
#include "net/netimp.h"
#include "tests/multiplayer/mpkit.h"

namespace {

// Checks the rating arithmetic on a player list written by hand, then the account calls of a real
// tNetImp on an in-memory network. The rating functions read the list in the shared
// RemotePlayState: each entry carries an account text of wins, losses, draws and rating, plus the
// counts of games begun and ended, which this helper fills in. They act only while gConnectionKind
// is kConnectIP, so the fixture sets that and puts the old kind back. Records are passed by
// pointer and changed in place.
tPlayer listed(int32_t id, const char* account, int32_t begun, int32_t ended) {
    tPlayer p;
    p.fId = id;
    p.fName = iString(("P" + std::to_string(id)).c_str());
    p.fInfo = iString(account);
    p.fInfoA = begun;
    p.fInfoB = ended;
    return p;
}

/** The online service with this player (id 1) and the listed opponents. */
class RatingTest : public testing::Test {
protected:
    void SetUp() override {
        savedKind = gConnectionKind;
        gConnectionKind = kConnectIP;
        rp.players.clear();
        rp.myPlayerId = 1;
        rp.ratedGameBegun = 0;
    }
    // The list and the ids live in the shared state, not in the fixture, so they are emptied here
    // for the next test.
    void TearDown() override {
        gConnectionKind = savedKind;
        rp.players.clear();
        rp.myPlayerId = kNoPlayer;
        rp.ratedGameBegun = 0;
    }
    // Replaces the whole list. This player comes first, so the first opponent is always
    // players[1], which the sending test relies on.
    void opponents(std::vector<tPlayer> others) {
        rp.players = {listed(1, "0-0-0-1500", 10, 10)};
        for (auto& o : others) rp.players.push_back(o);
    }
    // Ten ended games put the record beyond the five that the provisional rule averages.
    static RatingRecord established(int32_t rating) {
        RatingRecord r;
        r.rating = rating;
        r.gamesBegun = r.gamesEnded = 10;
        return r;
    }
    RemotePlayState& rp = *GetRemotePlay();
    int32_t savedKind = 0;
};

}  // namespace

// Runs of dashes count as one separator and leading ones are skipped: "-4--5-6---7" gives 4, 5, 6,
// 7. Letters after a number are ignored, as in "8x". With fewer than four numbers the answer is
// false, yet the numbers found are stored and the rest become 0.
TEST(RatingText, AccountTextsAreRead) {
    struct Case {
        const char* text;
        bool ok;
        RatingRecord r;
    } cases[] = {
        {"12-3-1-1534", true, {12, 3, 1, 1534, 0, 0, 0}},
        {"--5-6", false, {5, 6, 0, 0, 0, 0, 0}},
        {"1-2-3", false, {1, 2, 3, 0, 0, 0, 0}},
        {"-4--5-6---7", true, {4, 5, 6, 7, 0, 0, 0}},
        {" 8x-9-10-11", true, {8, 9, 10, 11, 0, 0, 0}},
        {"", false, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RatingRecord r;
        // Values the parser has to treat differently: provisional is reset to 0, while gamesBegun
        // keeps its 3.
        r.provisional = 77;
        r.gamesBegun = 3;
        EXPECT_EQ(RMT_ParseRating(&r, c.text), c.ok) << c.text;
        EXPECT_EQ(r.wins, c.r.wins) << c.text;
        EXPECT_EQ(r.losses, c.r.losses) << c.text;
        EXPECT_EQ(r.draws, c.r.draws) << c.text;
        EXPECT_EQ(r.rating, c.r.rating) << c.text;
        EXPECT_EQ(r.provisional, 0);
        EXPECT_EQ(r.gamesBegun, 3) << "the counts stay";
    }
    EXPECT_FALSE(RMT_ParseRating(nullptr, "1-2-3-4"));
    char text[21];
    RMT_FormatRating(RatingRecord{12, 3, 1, 1534, 0, 0, 0}, text, sizeof text);
    EXPECT_STREQ(text, "12-3-1-1534");
}

// Against an equal opponent a win earns 12 points but a loss costs 13, so a change in rounding
// shows up here. Beating someone 200 points stronger earns 18, and opponents at 1400 and 1600
// cancel out in a draw at 1500.
TEST_F(RatingTest, TheEloRuleFollowsTheWorkedExamples) {
    struct Case {
        std::vector<int32_t> others;
        int32_t own;
        int outcome;
        int32_t expected;
    } cases[] = {
        {{1500}, 1500, kOutcomeWin, 1512},        {{1500}, 1500, kOutcomeLoss, 1487},
        {{1500}, 1500, kOutcomeDraw, 1500},       {{1500, 1500}, 1500, kOutcomeWin, 1516},
        {{1600}, 1400, kOutcomeWin, 1418},        {{1400, 1600}, 1500, kOutcomeDraw, 1500},
        {{1700}, 1500, kOutcomeDraw, 1503},
    };
    for (const Case& c : cases) {
        std::vector<tPlayer> others;
        for (size_t i = 0; i < c.others.size(); ++i)
            others.push_back(listed(int32_t(2 + i), ("0-0-0-" + std::to_string(c.others[i])).c_str(), 10, 10));
        opponents(others);
        // The starting value comes from this record, not from the player's own list entry, which
        // says 1500 in every case. The 1400 case ends at 1418 for that reason.
        RatingRecord r = established(c.own);
        RMT_ComputeRating(c.outcome, &r);
        EXPECT_EQ(r.rating, c.expected) << c.own << " outcome " << c.outcome;
    }
}

TEST_F(RatingTest, TheProvisionalRuleAveragesFiveGames) {
    // While a player is provisional his rating field holds a sum of results: 3600 over 3 ended
    // games gives 1200.
    opponents({listed(2, "3-0-0-3600", 3, 3)});  // provisional 1200
    RatingRecord r;
    ASSERT_TRUE(RMT_GetRatingById(2, &r));
    EXPECT_EQ(r.provisional, 1200);
    RatingRecord fresh;
    RMT_ParseRating(&fresh, "0-0-0-0");
    // Set after parsing, because the parser clears this field.
    fresh.provisional = 1000;
    RMT_ComputeProvisionalRating(kOutcomeWin, &fresh);
    // The opponent's 1200 plus 400 for the win, as the first result in the sum.
    EXPECT_EQ(fresh.rating, 1600);
    // Three players: the sum's average plus 61.
    opponents({listed(2, "0-0-0-1200", 1, 1), listed(3, "0-0-0-1000", 1, 1)});
    RatingRecord three;
    three.provisional = 1000;
    // The opponents average (1200 + 1000) / 2 = 1100.
    RMT_ComputeProvisionalRating(kOutcomeDraw, &three);
    EXPECT_EQ(three.rating, 1100 + 61);
    // The fifth ended game divides the summed results by five.
    opponents({listed(2, "0-0-0-1500", 10, 10)});
    RatingRecord fifth;
    // Four results add up to 6000; the fifth adds 1500 + 400, and 7900 / 5 gives 1580.
    fifth.rating = 6000;
    fifth.gamesEnded = 4;
    fifth.provisional = 1500;
    RMT_ComputeProvisionalRating(kOutcomeWin, &fifth);
    EXPECT_EQ(fifth.rating, (6000 + 1900) / 5);
    // No opponent left: counted, unchanged, nothing divides by zero.
    rp.players = {listed(1, "0-0-0-0", 0, 0)};
    RatingRecord alone;
    alone.rating = 1400;
    RMT_ComputeProvisionalRating(kOutcomeWin, &alone);
    EXPECT_EQ(alone.rating, 1400);
    RMT_ComputeRating(kOutcomeWin, &alone);
    EXPECT_EQ(alone.rating, 1400);
}

TEST_F(RatingTest, ARatingIsSentOnlyForAListedPlayerAndNothingActsOutsideTheService) {
    opponents({listed(2, "0-0-0-1500", 10, 10)});
    EXPECT_FALSE(RMT_SendRating(9, RatingRecord{}));
    EXPECT_TRUE(RMT_SendRating(2, RatingRecord{1, 2, 3, 1450, 0, 0, 0}));
    // Sending also rewrites the account text in the local list.
    EXPECT_STREQ(rp.players[1].fInfo.text(), "1-2-3-1450");
    // The list stays filled, so the refusals below come from the connection kind alone.
    gConnectionKind = kConnectIPX;
    RatingRecord r;
    r.rating = 5;
    EXPECT_FALSE(RMT_GetRatingById(2, &r));
    EXPECT_FALSE(RMT_GetPlayerRating(&r));
    EXPECT_EQ(r.rating, 5) << "untouched";
    RMT_BeginRankedGame();
    EXPECT_EQ(rp.ratedGameBegun, 0);
    // Both start at 7 to show that they are overwritten with 0, unlike the record above, which
    // keeps its value.
    int32_t hostRating = 7;
    float reliability = 7;
    RMT_HostRatingAndReliability(&hostRating, &reliability);
    EXPECT_EQ(hostRating, 0);
    EXPECT_EQ(reliability, 0.0f);
}

TEST(AccountLines, TheNetworkObjectCountsGamesAndRefusesOutsideALobbyServer) {
    SysMemoryNetwork network;
    tNetOptions o;
    o.net = &network.host(hostIp(0));
    o.inlineTransports = true;
    tNetImp n(o);
    ASSERT_EQ(n.mInitialize(), kNetOk);
    n.mSetAppInfo(iString("Qel2"), 1);
    ASSERT_EQ(n.mEnableTransport(iString("IPX")), kNetOk);
    ASSERT_EQ(n.mCreateSession(iString("rated"), 0, iString(), 4, nullptr, 0), kNetOk);
    int32_t session = 0;
    ASSERT_EQ(n.mGetCurrentSessionId(int32_t(kSessionGame), &session), kNetOk);
    const int32_t me = n.mGetMyPlayerId();
    EXPECT_EQ(n.mServerBegin(session, 99, 1), kNetBadArgument) << "a non-member is refused first";
    EXPECT_EQ(n.mServerBegin(session, me, 1), 1) << "no lobby server";
    EXPECT_EQ(n.mServerLog(session, me, iString("x")), 1);
    // As a lobby server's client the lines go to the send (here no server takes them: the
    // send's own answer comes back); the counts and the account text change all the same.
    n.setConnectionMode(1);
    // No server answers here, so the exact result is left open; it just must not be one of the two
    // refusals seen above.
    auto sent = [](int32_t result) { return result != 1 && result != kNetBadArgument; };
    EXPECT_TRUE(sent(n.mServerBegin(session, me, 1)));
    EXPECT_TRUE(sent(n.mServerBegin(session, me, 0)));
    EXPECT_TRUE(sent(n.mServerBegin(session, me, 0))) << "an end at equal counts is still sent";
    EXPECT_TRUE(sent(n.mServerRank(session, me, iString("1-0-0-1512"))));
    iString account;
    int32_t begun = 0, ended = 0;
    EXPECT_EQ(n.mGetMyPlayerName(&account, &begun, &ended), kNetOk);
    EXPECT_STREQ(account.text(), "1-0-0-1512");
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    // A line of 456 characters is refused with 17 rather than sent.
    EXPECT_EQ(n.mServerLog(session, me, iString(std::string(456, 'a').c_str())), 17);
    n.setConnectionMode(0);
    n.mShutdown();
}
