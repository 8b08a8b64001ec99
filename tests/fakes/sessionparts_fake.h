/** @file sessionparts_fake.h Test fake of what the game session's turn loop, tick and start-up
 *  call of operations other issues build (session/, ui/ and ai/ placeholders.h; the multiplayer
 *  layer is the real one): each call is recorded as a short line ("startgame 6" by
 *  startgame_fake.cpp, "computerturn 1", "redrawqueue 0 0 1 1", ...; "briefing 11 0 1" by
 *  briefing_fake.cpp), and the game start, the input handler and the computer players'
 *  end-of-turn check run what a test sets. */
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/** The calls made, in order. */
extern std::vector<std::string> gFakePartsCalls;
/** Run by StartGame and CheckComputerTurnEnd when set (HandleGameInput's hook is in
 *  gameinput_fake.h). */
extern std::function<void(int mode)> gFakeStartGame;
extern std::function<void()> gFakeComputerTurnEnd;
/** Empties the record and the hooks. */
void ResetFakeSessionParts();
/** How many recorded lines begin with the prefix. */
int CountFakePartsCalls(const std::string& prefix);
