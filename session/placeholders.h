/** @file placeholders.h The game-session operation whose least form stands in
 *  session/placeholders.cpp until its part lands: the computer team's fallback start (the
 *  computer player's strategy and production replace it). Main thread. */
#pragma once

/** The computer team's start square and starting purchases when its map analysis chose
 *  none. */
void ChooseComputerStartFallback(int team);
