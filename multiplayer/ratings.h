/** @file ratings.h Ratings of the games played through the online service: the record of an
 *  account (wins, losses, draws, rating and the provisional rating of a new account), read
 *  from a player's account text; the provisional rule for the first five ended games and the
 *  Elo rule after them; the reports of a game's outcome to the lobby server; the begin and
 *  end of a rated game; the host's rating and reliability that describe a hosted game.
 *  Nothing here acts outside the online service. Main thread. */
#pragma once
#include <cstdint>

struct RatingRecord {
    int32_t wins = 0;
    int32_t losses = 0;
    int32_t draws = 0;
    /** The rating; while fewer than five games have ended, the running sum of the provisional
     *  rule's game results. */
    int32_t rating = 0;
    /** The provisional rating of a new account (rating / games ended, 1000 before the first);
     *  0 from the fifth ended game on. */
    int32_t provisional = 0;
    int32_t gamesBegun = 0;
    int32_t gamesEnded = 0;
};

/** Outcome codes. */
constexpr int kOutcomeWin = 0, kOutcomeLoss = 1, kOutcomeDraw = 2;

/** Reads "wins-losses-draws-rating" (empty pieces between dashes are skipped; each piece is
 *  read as far as it is a decimal number): true when four pieces were found. The two game
 *  counts are left alone. False without a record. */
bool RMT_ParseRating(RatingRecord* record, const char* text);
/** This player's record from the library's account, with its provisional rating and game
 *  counts; false (the record untouched) outside the online service. */
bool RMT_GetPlayerRating(RatingRecord* record);
/** The record of a listed player; false (untouched) outside the online service or when the
 *  player is not listed. */
bool RMT_GetRatingById(int32_t playerId, RatingRecord* record);
/** The rules, updating the record's rating for the outcome against the listed opponents. */
void RMT_ComputeProvisionalRating(int outcome, RatingRecord* record);
void RMT_ComputeRating(int outcome, RatingRecord* record);
/** The record as the player's account text, kept in its listing and sent to the server;
 *  false when the player is not listed. */
bool RMT_SendRating(int32_t playerId, const RatingRecord& record);
/** The account text "%d-%d-%d-%d" of a record (at most 20 characters). */
void RMT_FormatRating(const RatingRecord& record, char* text, int size);
/** The outcome of a rated game, reported by the game-over dialog. */
void RMT_ReportWin();
void RMT_ReportLoss();
void RMT_ReportDraw();
/** A rated game begins (every network game's start) or ends (after its outcome). */
void RMT_BeginRankedGame();
void RMT_EndRankedGame();
/** The host's rating (provisional when not 0) and reliability (games ended / begun, 1.0 when
 *  none began) for the set-up block; both 0 outside the online service. */
void RMT_HostRatingAndReliability(int32_t* rating, float* reliability);
