/** @file saveloadmenu_fake.h Test fake of the save and load menu: recorded, answered by a
 *  hook (the slot to load, or 0). */
#pragma once
#include <functional>

/** Run by RunSaveLoadMenu when set; its result is the menu's. */
extern std::function<int(bool saveAllowed, bool textMode)> gFakeSaveLoadMenu;
