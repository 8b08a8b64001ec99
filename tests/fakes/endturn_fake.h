/** @file endturn_fake.h Test fake of the game session's turn end that the computer players
 *  call: EndTurn records the team, sets its turn-ended flag and answers 1. */
#pragma once
#include <vector>

/** The teams whose turn EndTurn ended, in order. */
extern std::vector<int> gFakeEndedTurns;
