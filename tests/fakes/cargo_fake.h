/** @file cargo_fake.h Test fake of the cargo menu that the game start calls: the starting
 *  list is the two free units (36 and 45), and the purchase menu records its team and
 *  answers what the test sets (Done when unset). */
#pragma once
#include <functional>
#include <vector>

/** The teams whose purchase menu ran, in order. */
extern std::vector<int> gFakeCargoMenus;
/** The menu's result for the team (true: Done); unset means Done. */
extern std::function<bool(int)> gFakeCargoMenu;
