/** @file cargo_fake.h Test fake of the purchase menu that the game start calls: it records
 *  its team, gives an empty start cargo the team's starting list (the real InitPurchaseList)
 *  and answers what the test sets (Done when unset). */
#pragma once
#include <functional>
#include <vector>

/** The teams whose purchase menu ran, in order. */
extern std::vector<int> gFakeCargoMenus;
/** The menu's result for the team (true: Done); unset means Done. */
extern std::function<bool(int)> gFakeCargoMenu;
