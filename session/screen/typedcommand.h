/** @file typedcommand.h The command line the player types on the game screen after "[":
 *  shown in the message popup while it is typed and compared with the code words on
 *  Enter. Each word switches on an aid for single-player games (map reveal, survey reveal,
 *  full stores, a stronger unit); in a network game, in hot seat and in campaign games it
 *  is refused as cheating, and outside simultaneous and real-time network play the refusal
 *  also sets the penalty that the per-frame tick carries out (PunishCheater). The game
 *  input hands it each key first. Main thread. */
#pragma once
#include <cstdint>

#include "core/strings.h"

/** The line; empty while no line is open. */
extern SharedString gTypedCommandLine;

/** The key that opens the line, and the line's length at which the next key clears it. */
constexpr int32_t kTypedCommandKey = '[';
constexpr int kTypedCommandMaxLength = 30;
/** The code words, compared from the last to the first. */
constexpr int kCodeWordCount = 4;
extern const char* const kCodeWords[kCodeWordCount];
/** The panel row of the Survey display. */
constexpr int kSurveyDisplayRow = 11;

/** Opens the line with "[" (the "[" key of the game screen). */
void OpenTypedCommand();
/** While a line is open, a key 0 to 255: true when the line took it (see the source). */
bool HandleTypedKey(int32_t key);
/** Compares the line, ignoring case, with the code words from the last to the first and
 *  runs the first that matches (or refuses it); no match does nothing. */
void RunTypedCommand();
/** The line closed, both reveal flags and the penalty cleared (game start). */
void ResetTypedCommand();
