/** @file placeholders.h The two game-session operations whose least forms stand in
 *  session/placeholders.cpp until their parts land: the closing pictures (the game messages
 *  and the per-player send queues replace them) and the computer team's fallback start (the
 *  computer player's strategy and production replace it). Main thread. */
#pragma once

/** The closing pictures of a normal end (3514 and 3515). */
void ShowExitPictures();

/** The computer team's start square and starting purchases when its map analysis chose
 *  none. */
void ChooseComputerStartFallback(int team);
