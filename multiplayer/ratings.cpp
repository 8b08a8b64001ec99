// Ratings of the online service: the account record, the two rules, the reports, the begin
// and end of a rated game and the host's figures.
#include "multiplayer/ratings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "multiplayer/remoteplay.h"
#include "net/net.h"

namespace {

constexpr int32_t kOnline = kConnectIP;  // the online service's connect mode
constexpr int kProvisionalGames = 5;
constexpr int32_t kNewAccountRating = 1000;
// Twenty characters and the terminating NUL.
constexpr int kAccountTextSize = 21;

bool online() { return gConnectionKind == kOnline; }

/** The provisional rating and the counts from an account's figures. */
void finish(RatingRecord* record, int32_t begun, int32_t ended) {
    // Below five ended games the rating field is a sum, so the shown value is its average: 3300
    // after three games gives 1100. From the fifth on, provisional is not written and keeps the 0
    // that RMT_ParseRating put there, so the parsing must come first.
    if (ended < kProvisionalGames)
        record->provisional = ended == 0 ? kNewAccountRating : int32_t(uint32_t(record->rating) / uint32_t(ended));
    record->gamesBegun = begun;
    record->gamesEnded = ended;
}

/** The opponents: the listed players but this one. */
std::vector<int32_t> opponents() {
    RemotePlayState& rp = *GetRemotePlay();
    std::vector<int32_t> ids;
    for (const tPlayer& p : rp.players)
        if (p.fId != rp.myPlayerId) ids.push_back(p.fId);
    return ids;
}

/** A rating for the sums: the provisional value where there is one. */
int32_t shownRating(const RatingRecord& r) { return r.provisional != 0 ? r.provisional : r.rating; }

void report(int outcome) {
    RemotePlayState& rp = *GetRemotePlay();
    // The flag is cleared by RMT_EndRankedGame, so the outcome has to be reported before the game
    // is ended.
    if (!online() || !rp.ratedGameBegun) return;
    RatingRecord record;
    RMT_GetPlayerRating(&record);
    if (outcome == kOutcomeWin) ++record.wins;
    else if (outcome == kOutcomeLoss) ++record.losses;
    else ++record.draws;
    // The rule is chosen by the games ended before this one, which is why the fifth game still
    // goes through the provisional rule.
    if (record.provisional != 0) RMT_ComputeProvisionalRating(outcome, &record);
    else RMT_ComputeRating(outcome, &record);
    RMT_SendRating(rp.myPlayerId, record);
}

}  // namespace

bool RMT_ParseRating(RatingRecord* record, const char* text) {
    if (!record) return false;
    // Zeroed first, so that a short or missing text leaves 0 in the fields it does not reach.
    record->wins = record->losses = record->draws = record->rating = record->provisional = 0;
    int32_t* fields[4] = {&record->wins, &record->losses, &record->draws, &record->rating};
    const std::string t = text ? text : "";
    int found = 0;
    size_t at = 0;
    while (found < 4 && at < t.size()) {
        size_t dash = t.find('-', at);
        std::string piece = t.substr(at, dash == std::string::npos ? std::string::npos : dash - at);
        at = dash == std::string::npos ? t.size() : dash + 1;
        // An empty piece uses up no field: "12--3-1-1540" reads as 12, 3, 1 and 1540.
        if (piece.empty()) continue;
        *fields[found++] = int32_t(std::strtol(piece.c_str(), nullptr, 10));
    }
    return found == 4;
}

bool RMT_GetPlayerRating(RatingRecord* record) {
    if (!record || !online() || !theNet) return false;
    iString account;
    int32_t begun = 0, ended = 0;
    theNet->mGetMyPlayerName(&account, &begun, &ended);
    const bool parsed = RMT_ParseRating(record, account.text());
    // Done even when the text did not parse; a false result can thus come with a filled record,
    // which report() uses as it is.
    finish(record, begun, ended);
    return parsed;
}

bool RMT_GetRatingById(int32_t playerId, RatingRecord* record) {
    if (!record || !online()) return false;
    for (const tPlayer& p : GetRemotePlay()->players)
        if (p.fId == playerId) {
            // For a listed player the text and the two game counts come from the listing, not from
            // the library's account as in RMT_GetPlayerRating.
            const bool parsed = RMT_ParseRating(record, p.fInfo.text());
            finish(record, p.fInfoA, p.fInfoB);
            return parsed;
        }
    return false;
}

void RMT_ComputeProvisionalRating(int outcome, RatingRecord* record) {
    const std::vector<int32_t> others = opponents();
    // The count includes this player. With opponents shown at 1000 and 1200, n is 3 and the
    // average 1100; the bonus of 61 makes 1161, and a win makes 1561, which is added to the
    // running sum.
    const int32_t n = int32_t(others.size()) + 1;
    int32_t sum = 0;
    for (int32_t id : others) {
        RatingRecord r;
        RMT_GetRatingById(id, &r);
        sum += shownRating(r);
    }
    // Alone (no opponent left), the game counts for nothing: the rating stays.
    int32_t result = n > 1 ? sum / (n - 1) : 0;
    // The worked examples (61 with three players, 81 with four) are 20 x n + 1.
    if (n > 2) result += 20 * n + 1;
    if (n > 1) {
        if (outcome == kOutcomeWin) result += 400;
        else if (outcome == kOutcomeLoss) result -= 400;
    }
    record->rating += result;
    // The fifth result turns the sum into a plain rating: 4400 from four games plus 1100 gives
    // 5500, divided by five 1100.
    if (record->gamesEnded + 1 >= kProvisionalGames)
        record->rating = int32_t(uint32_t(record->rating) / uint32_t(kProvisionalGames));
}

void RMT_ComputeRating(int outcome, RatingRecord* record) {
    const std::vector<int32_t> others = opponents();
    const int32_t n = int32_t(others.size()) + 1;
    if (n < 2) return;  // no opponent: nothing to compare with
    const double r = double(uint32_t(record->rating));
    double expected = 0;
    int64_t sum = 0;
    for (int32_t id : others) {
        RatingRecord o;
        RMT_GetRatingById(id, &o);
        // The difference is signed: a stronger opponent must make a win worth more.
        expected += 1.0 / (1.0 + std::pow(10.0, (double(uint32_t(o.rating)) - r) * 0.0025));
        sum += shownRating(o);
    }
    // Scales the summed expectations by the number of pairs. Two equal players have an expectation
    // of 0.5 each and b = 0.5, so at 1500 a win gives 1512.5, stored as 1512, and a loss 1487.5,
    // stored as 1487. Three equal players have b = 1/3.
    const double b = 2.0 * expected / double(n * (n - 1));
    double next = r;
    if (outcome == kOutcomeWin) {
        next = r + 25.0 * (1.0 - b);
    } else if (outcome == kOutcomeLoss) {
        next = r - 25.0 * b;
    } else {
        // A draw moves the rating towards the opponents' average, by 6.25 points when b is 0.5,
        // and leaves it alone when the two are equal.
        const uint32_t average = uint32_t(int32_t(sum / (n - 1)));
        if (average < uint32_t(record->rating)) next = r - 12.5 * b;
        else if (average > uint32_t(record->rating)) next = r + 12.5 * b;
    }
    record->rating = int32_t(std::trunc(next));
}

void RMT_FormatRating(const RatingRecord& record, char* text, int size) {
    std::snprintf(text, size_t(size), "%d-%d-%d-%d", int(record.wins), int(record.losses), int(record.draws),
                  int(record.rating));
}

bool RMT_SendRating(int32_t playerId, const RatingRecord& record) {
    RemotePlayState& rp = *GetRemotePlay();
    for (tPlayer& p : rp.players)
        if (p.fId == playerId) {
            char text[kAccountTextSize];
            RMT_FormatRating(record, text, sizeof text);
            // The listing is updated along with the server, so that RMT_GetRatingById gives the
            // new figures at once.
            p.fInfo = iString(text);
            if (theNet) theNet->mServerRank(rp.session, playerId, p.fInfo);
            return true;
        }
    return false;
}

void RMT_ReportWin() { report(kOutcomeWin); }
void RMT_ReportLoss() { report(kOutcomeLoss); }
void RMT_ReportDraw() { report(kOutcomeDraw); }

void RMT_BeginRankedGame() {
    RemotePlayState& rp = *GetRemotePlay();
    if (!online()) return;
    rp.ratedGameBegun = 1;
    if (theNet) theNet->mServerBegin(rp.session, rp.myPlayerId, 1);
}

void RMT_EndRankedGame() {
    RemotePlayState& rp = *GetRemotePlay();
    if (!online() || !rp.ratedGameBegun) return;
    // Cleared so that a second call, or a late report, does nothing.
    rp.ratedGameBegun = 0;
    if (theNet) theNet->mServerBegin(rp.session, rp.myPlayerId, 0);
}

void RMT_HostRatingAndReliability(int32_t* rating, float* reliability) {
    *rating = 0;
    *reliability = 0;
    if (!online()) return;
    RatingRecord record;
    // The result is not tested: a record that was not filled keeps its zeros and gives rating 0
    // and reliability 1.0. With 8 of 10 games ended the reliability is 0.8.
    RMT_GetPlayerRating(&record);
    *rating = shownRating(record);
    *reliability = record.gamesBegun == 0 ? 1.0f : float(record.gamesEnded) / float(record.gamesBegun);
}
